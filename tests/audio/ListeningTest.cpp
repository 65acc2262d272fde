// Live listening through the main graph: capture device choice, what the
// listener hears, volume, balance and mute, graph events.
#include "audio/CaptureSource.h"
#include "audio/GstMediaFactory.h"
#include "tests/audio/EngineFixture.h"

#include <cmath>

namespace korvo::test {
namespace {

using namespace std::chrono_literals;

class ListeningTest : public EngineFixture {
protected:
    // Kept apart from SetUp because some tests choose inputs, set levels or change the notify
    // target before the graph is built.
    void Start()
    {
        MakeEngine();
        ASSERT_EQ(engine_->Initialize(), S_OK);
        ASSERT_TRUE(Hear(0.3));
    }
};

TEST_F(ListeningTest, HearsTheTunedStationAndFollowsARetune)
{
    Start();
    EXPECT_GT(Tone(kHomeHz), 0.3);
    EXPECT_NEAR(factory_->Listener().DominantFrequency(0, kWindow), kHomeHz, 15.0);

    // The factory was given tuning_ in SetUp, so this retunes the source while the graph runs. The
    // half second that follows is longer than the 200 ms measured, which gives audio of the old
    // station time to pass through before the tones are compared.
    tuning_.set(true, 101100);
    ASSERT_TRUE(Hear(0.5));
    EXPECT_GT(Tone(kPopHz), 0.3);
    EXPECT_LT(Tone(kHomeHz), 0.02);
    // Measured on the right channel this time, so both sides are shown to carry a station.
    EXPECT_NEAR(factory_->Listener().DominantFrequency(1, kWindow), kPopHz, 15.0);

    tuning_.set(true, 100000); // between stations: low noise only
    ASSERT_TRUE(Hear(0.5));
    EXPECT_LT(LevelDb(0), -35.0);
}

TEST_F(ListeningTest, TheGraphHasTheCaptureTeeAndListeningBranchInOrder)
{
    Start();
    EXPECT_TRUE(engine_->IsMainGraphBuilt());
    EXPECT_TRUE(engine_->IsMainGraphRunning());
    GstElement* tee = Find(CAudioEngine::kTeeName);
    ASSERT_NE(tee, nullptr);
    // Checking the peers of two sink pads fixes the whole order: capture feeds the tee, and the
    // tee feeds the listening branch. The branch is a bin, and PeerOf names the element on the far
    // side of its pad.
    EXPECT_EQ(PeerOf(tee, "sink"), CAudioEngine::kCaptureName);
    gst_object_unref(tee);
    GstElement* listening = Find(CAudioEngine::kListeningName);
    ASSERT_NE(listening, nullptr);
    EXPECT_EQ(PeerOf(listening, "sink"), CAudioEngine::kTeeName);
    gst_object_unref(listening);
    EXPECT_EQ(factory_->EnabledInput(), "Microphone");
}

// Level changes of the listening branch, each from full volume.
struct LevelCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*apply)(CAudioEngine&);
    double leftDb;  // change heard on the left, dB (-100: silent)
    double rightDb; // on the right
};

// Volume counts in hundredths of a decibel, but balance scales the opposite side linearly: -5000
// leaves the right at half its amplitude, and 20 * log10(0.5) is about -6 dB, not -50.
const LevelCase kLevelCases[] = {
    {"volume -2000 is 20 dB down", [](CAudioEngine& e) { e.SetVolume(-2000); }, -20.0, -20.0},
    {"volume -600 is 6 dB down", [](CAudioEngine& e) { e.SetVolume(-600); }, -6.0, -6.0},
    {"volume -10000 is silence", [](CAudioEngine& e) { e.SetVolume(-10000); }, -100.0, -100.0},
    {"mute silences both sides", [](CAudioEngine& e) { e.SetMute(true); }, -100.0, -100.0},
    {"balance -10000 silences the right", [](CAudioEngine& e) { e.SetBalance(-10000); }, 0.0, -100.0},
    {"balance 10000 silences the left", [](CAudioEngine& e) { e.SetBalance(10000); }, -100.0, 0.0},
    {"balance -5000 halves the right", [](CAudioEngine& e) { e.SetBalance(-5000); }, 0.0, -6.0},
};

TEST_F(ListeningTest, VolumeBalanceAndMuteChangeWhatIsHeard)
{
    Start();
    // Taken at full volume before any change, so the table can hold relative levels that do not
    // depend on how loud the station is.
    const double fullLeft = LevelDb(0);
    const double fullRight = LevelDb(1);
    for (const auto& c : kLevelCases) {
        SCOPED_TRACE(c.name);
        // Setting the volume also ends the mute of an earlier row; without that the balance rows
        // after it would be silent on both sides.
        engine_->SetVolume(0);
        engine_->SetBalance(0);
        c.apply(*engine_);
        ASSERT_TRUE(Hear(0.5));
        for (int ch : {0, 1}) {
            const double expected = ch == 0 ? c.leftDb : c.rightDb;
            const double heard = LevelDb(ch) - (ch == 0 ? fullLeft : fullRight);
            // Silence has no exact level to compare with. LevelDb gives -200 for pure zeros, so
            // the difference only has to fall well below what any audible row expects.
            if (expected <= -100.0)
                EXPECT_LT(heard, -80.0) << "channel " << ch;
            else
                EXPECT_NEAR(heard, expected, 0.5) << "channel " << ch;
        }
    }
}

TEST_F(ListeningTest, ControlsReadBackAndMuteIsClearedBySetVolume)
{
    Start();
    std::int32_t volume = 1, balance = 1;
    EXPECT_EQ(engine_->SetVolume(-2000), S_OK);
    EXPECT_EQ(engine_->GetVolume(volume), S_OK);
    EXPECT_EQ(volume, -2000);
    EXPECT_EQ(engine_->SetBalance(-2500), S_OK);
    EXPECT_EQ(engine_->GetBalance(balance), S_OK);
    EXPECT_EQ(balance, -2500);

    // While muted the volume reads as -10000, but the level set before is kept and comes back when
    // the mute ends.
    engine_->SetMute(true);
    EXPECT_TRUE(engine_->IsMuted());
    EXPECT_EQ(engine_->GetVolume(volume), S_OK);
    EXPECT_EQ(volume, -10000);
    engine_->SetMute(false);
    EXPECT_EQ(engine_->GetVolume(volume), S_OK);
    EXPECT_EQ(volume, -2000);

    engine_->SetMute(true);
    EXPECT_EQ(engine_->RestoreListening(), S_OK);
    EXPECT_FALSE(engine_->IsMuted());
    ASSERT_TRUE(Hear(0.5));
    // The tone has an amplitude of 0.5, about -9 dB, and the volume takes off 20 more. The left
    // side should thus be near -29 dB, since a negative balance lowers only the right, and -40
    // tells that from a muted branch.
    EXPECT_GT(LevelDb(0), -40.0);
}

TEST_F(ListeningTest, VolumeSetBeforeInitializeIsAppliedByTheBuild)
{
    MakeEngine();
    // The 7 shows that a read without a graph succeeds yet writes nothing.
    std::int32_t volume = 7;
    EXPECT_EQ(engine_->SetVolume(-2000), S_OK); // no graph yet: stored only
    EXPECT_EQ(engine_->GetVolume(volume), S_OK);
    EXPECT_EQ(volume, 7);
    ASSERT_EQ(engine_->Initialize(), S_OK); // the new branch starts at the stored level
    ASSERT_TRUE(Hear(0.5));
    // A sine of amplitude 0.5 has an rms of 0.5 / sqrt(2), about -9 dB; the stored volume brings
    // that to about -29 dB.
    EXPECT_NEAR(LevelDb(0), 20.0 * std::log10(0.5 / std::sqrt(2.0)) - 20.0, 0.5);
}

TEST_F(ListeningTest, OutOfRangeValuesAreRefusedAndKeepTheLevel)
{
    Start();
    engine_->SetVolume(-1000);
    // Volume ends at 0, so amplification is refused, and 10001 is one step past the balance range.
    // A refused value must not disturb the -1000 in force.
    EXPECT_EQ(engine_->SetVolume(100), E_INVALIDARG);
    EXPECT_EQ(engine_->SetBalance(10001), E_INVALIDARG);
    std::int32_t volume = 0;
    EXPECT_EQ(engine_->GetVolume(volume), S_OK);
    EXPECT_EQ(volume, -1000);
}

TEST(CaptureDeviceChoice, ExactNamesUsbAudioDeviceFirst)
{
    // The preferred name wins wherever it stands in the list. Names must match whole and in case,
    // so "USB Audio Device 2" and "KORVO" choose nothing.
    struct Case {
        std::vector<std::string> inputs;
        std::optional<std::string> chosen;
    } cases[] = {
        {{"Korvo", "USB Audio Device"}, "USB Audio Device"},
        {{"USB Audio Device", "Korvo"}, "USB Audio Device"},
        {{"Webcam", "Korvo"}, "Korvo"},
        {{"usb audio device", "KORVO"}, std::nullopt},
        {{"USB Audio Device 2", "Korvo Radio"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseCaptureDevice(c.inputs), c.chosen);
}

TEST_F(ListeningTest, NoReceiverInputFailsInitializeAndShutdownIsClean)
{
    factory_->SetInputs({"usb audio device", "Built-in Audio"});
    MakeEngine();
    EXPECT_EQ(engine_->Initialize(), E_FAIL);
    EXPECT_FALSE(engine_->IsMainGraphBuilt());
    EXPECT_EQ(engine_->RestoreListening(), S_OK); // no source: nothing to do
    engine_->Shutdown();
    EXPECT_EQ(engine_->MainPipeline(), nullptr);

    // The same engine must be able to start after a failed attempt and a shutdown, once a known
    // input appears.
    factory_->SetInputs({"Built-in Audio", "Korvo"});
    ASSERT_EQ(engine_->Initialize(), S_OK);
    ASSERT_TRUE(Hear(0.3));
    EXPECT_GT(Tone(kHomeHz), 0.3);
}

TEST(SystemDevices, WithoutTheReceiverInitializeFailsAndShutdownIsClean)
{
    gst_init(nullptr, nullptr);
    auto factory = std::make_shared<GstMediaFactory>();
    // Uses the machine's real inputs, so the failure can be expected only where none of them would
    // be chosen.
    if (ChooseCaptureDevice(factory->ListAudioInputs()))
        GTEST_SKIP() << "a receiver is plugged in";
    CAudioEngine engine(factory, {KORVO_PLUGIN_DIR});
    EXPECT_EQ(engine.Initialize(), E_FAIL);
    engine.Shutdown();
    EXPECT_EQ(engine.MainPipeline(), nullptr);
}

TEST_F(ListeningTest, CaptureInputPinsFollowTheirOrder)
{
    // Preference decides, not position: the microphone is enabled although it is listed second,
    // and the analog connector serves when there is no microphone. A list with neither fails,
    // whereas no list at all is accepted with nothing enabled.
    struct Case {
        std::optional<std::vector<std::string>> pins;
        HResult result;
        std::string enabled;
    } cases[] = {
        {std::vector<std::string>{"Analog Connector", "Microphone"}, S_OK, "Microphone"},
        {std::vector<std::string>{"Line", "Analog Connector"}, S_OK, "Analog Connector"},
        {std::vector<std::string>{"Line"}, E_FAIL, ""},
        {std::nullopt, S_OK, ""}, // a device that does not name its inputs
    };
    for (const auto& c : cases) {
        // Runs again for each case to get a new factory, so that the input enabled by the case
        // before is not read as this one's.
        SetUp();
        factory_->SetInputPins(c.pins);
        MakeEngine();
        EXPECT_EQ(engine_->Initialize(), c.result);
        EXPECT_EQ(factory_->EnabledInput(), c.enabled);
        engine_->Shutdown();
    }
}

TEST_F(ListeningTest, AnUnpluggedCaptureDeviceIsReportedAndARestartRecovers)
{
    Start();
    factory_->Source().Unplug();
    // The error reaches LastGraphError only when the queued graph event is drained, so the loop
    // drains as it waits and gives up after 50 rounds.
    for (int i = 0; i < 50 && engine_->LastGraphError().empty(); ++i)
        ui_.waitAndDrain(100);
    EXPECT_FALSE(engine_->LastGraphError().empty());

    engine_->Shutdown();
    factory_->Source().Replug();
    ASSERT_EQ(engine_->Initialize(), S_OK);
    // The restart must not go on showing the error of the run before.
    EXPECT_TRUE(engine_->LastGraphError().empty());
    ASSERT_TRUE(Hear(0.3));
    EXPECT_GT(Tone(kHomeHz), 0.3);
}

TEST_F(ListeningTest, GraphEventsWaitForTheirTargetAndGoThroughTheUiThread)
{
    MakeEngine();
    // MakeEngine has already set the queue as target; it is taken away before the graph can raise
    // an event.
    engine_->SetNotifyWindow(nullptr);
    ASSERT_EQ(engine_->Initialize(), S_OK);
    ASSERT_TRUE(Hear(0.2));
    factory_->Source().Unplug();
    // No target: the error waits in the engine and nothing is posted.
    for (int i = 0; i < 50 && engine_->LastGraphError().empty(); ++i) {
        EXPECT_EQ(ui_.waitAndDrain(50), 0);
        // With nothing posted, the test has to fetch the waiting events itself.
        engine_->HandleGraphEvents();
    }
    EXPECT_FALSE(engine_->LastGraphError().empty());

    // A target set later gets a drain for whatever arrived meanwhile.
    engine_->SetNotifyWindow(&ui_);
    EXPECT_EQ(ui_.drain(), 1);
}

TEST_F(ListeningTest, AttributesAreAddedReplacedAndEmptyWhenAbsent)
{
    // Attributes need no graph. Names are case-sensitive, so "title" sits beside "Title", and
    // setting a name again replaces its value. Shutdown clears them, so they have to be set again
    // for a later run.
    MakeEngine();
    EXPECT_EQ(engine_->GetAttribute("Title"), "");
    engine_->SetAttribute("Title", "One");
    engine_->SetAttribute("Author", "Korvo");
    engine_->SetAttribute("Title", "Two");
    engine_->SetAttribute("title", "lower");
    EXPECT_EQ(engine_->GetAttribute("Title"), "Two");
    EXPECT_EQ(engine_->GetAttribute("title"), "lower");
    EXPECT_EQ(engine_->GetAttribute("Author"), "Korvo");
    engine_->Shutdown();
    EXPECT_EQ(engine_->GetAttribute("Title"), "");
}

} // namespace
} // namespace korvo::test
