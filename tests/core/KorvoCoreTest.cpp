// The application core on the simulated receiver and real pipelines: what a
// tune, a band switch, a preset, a volume drag and a graph rebuild announce
// and write, when pending settings reach the disk, the two timers' periods,
// instant recording through sleep, how opening the radio can end, and quit
// signals.

#include "core/KorvoCore.h"

#include "core/QuitSignals.h"
#include "notify/Attachment.h"
#include "platform/Clock.h"
#include "schedule/ControllerScheduleHost.h"
#include "schedule/SchedEvent.h"
#include "schedule/Scheduler.h"
#include "settings/AtomicFile.h"
#include "settings/UiState.h"
#include "tests/app/ControllerFixture.h"
#include "tests/support/LockHolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace korvo::test {
namespace {

// 2027-01-08 18:30:15 UTC, a Friday.
constexpr std::int64_t kFriday183015 = 1799433015;

// The core's timers and the quit signals need Qt's event loop.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "korvo_core_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives as long as the test program
}

class KorvoCoreTest : public ControllerFixture {
protected:
    static void SetUpTestSuite()
    {
        EnsureApplication();
        coalesceSaves = true;
    }
    static void TearDownTestSuite() { coalesceSaves = false; }

    void SetUp() override
    {
        ControllerFixture::SetUp();
        ::tzset();
        ASSERT_EQ(core.OpenEx(false).how, RadioOpening::Opened);
        ui->drain();
        saveTimer->Fire(); // what opening stored
        attachment.Reset(controller.get(), &heard);
    }

    void TearDown() override
    {
        attachment.Reset(nullptr, nullptr);
        ControllerFixture::TearDown();
        ::unsetenv("TZ");
        ::tzset();
    }

    // One status request answered and its report applied: what the
    // receiver says it is tuned to has been heard.
    void ReportStatus()
    {
        ASSERT_EQ(controller->RequestStatus(), S_OK);
        ASSERT_EQ(ui->waitAndDrain(10000), 1) << "no status report was handed over";
    }

    // Atomic replaces since `since`: each syncs the file and its folder.
    static std::uint64_t WritesSince(std::uint64_t since) { return (AtomicFileSyncCount() - since) / 2; }

    // What Preferences.ini holds now.
    static int StoredVolume()
    {
        CPreferences stored;
        stored.LoadPreferences();
        return stored.GetLastVol();
    }
    static int StoredFrequency(Band band)
    {
        CPreferences stored;
        stored.LoadPreferences();
        int kHz = 0, preset = -1;
        stored.GetLastFreq(band, kHz, preset);
        return kHz;
    }

public:
    ScopedEnv tz{"TZ", "UTC"};
    FakeClock clock{kFriday183015};
    CControllerScheduleHost host{*controller};
    CScheduler scheduler{host, clock};
    CKorvoCore core{{*controller, scheduler, clock, host, nullptr, nullptr}};
    Recorder heard;
    CAttachment attachment;
};

TEST_F(KorvoCoreTest, OneTuneIsAnnouncedOnceAndWrittenOnce)
{
    const std::uint64_t syncs = AtomicFileSyncCount();
    core.TuneTo(101100);
    ui->drain();
    ReportStatus(); // the receiver's answer is no second announcement
    ReportStatus();
    EXPECT_EQ(heard.Count(NotifyCode::FrequencyChanged), 1);
    EXPECT_EQ(heard.heard.front(), (Recorder::Heard{NotifyCode::FrequencyChanged, 101100}));
    EXPECT_EQ(receiver->frequencyKHz(), 101100);

    EXPECT_EQ(WritesSince(syncs), 0u); // put off ...
    ASSERT_TRUE(saveTimer->Fire());    // ... until its second is over
    EXPECT_EQ(WritesSince(syncs), 1u);
    EXPECT_EQ(StoredFrequency(kBandFM), 101100);
}

// The band button and a preset tune in one command too: each change is
// announced once, after the receiver has it, and written once.
TEST_F(KorvoCoreTest, ABandSwitchAndAPresetTuneOnceEach)
{
    ASSERT_EQ(controller->GetBand(), kBandFM);
    controller->SetPreset(3, 98500, "Talk"); // on FM, written at once
    const int am = controller->LastFrequencyOf(kBandAM);
    struct Case {
        const char* what;
        std::function<void(CKorvoCore&)> act;
        int bandChanges;
        int kHz;
    };
    const Case cases[] = {
        {"to AM, where it was left", [](CKorvoCore& c) { c.SwitchBand(); }, 1, am},
        {"a preset on FM", [](CKorvoCore& c) { c.TunePreset(3); }, 1, 98500},
        {"back to AM", [](CKorvoCore& c) { c.SwitchBand(); }, 1, am},
        {"the preset again", [](CKorvoCore& c) { c.TunePreset(3); }, 1, 98500},
        {"the preset once more", [](CKorvoCore& c) { c.TunePreset(3); }, 0, 98500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.heard.clear();
        const std::uint64_t syncs = AtomicFileSyncCount();
        c.act(core);
        ui->drain();
        ReportStatus();
        EXPECT_EQ(heard.Count(NotifyCode::BandChanged), c.bandChanges);
        EXPECT_EQ(heard.Count(NotifyCode::FrequencyChanged), 1);
        EXPECT_EQ(receiver->frequencyKHz(), c.kHz);
        EXPECT_EQ(controller->GetFrequency(), c.kHz);
        ASSERT_TRUE(saveTimer->Fire());
        EXPECT_EQ(WritesSince(syncs), 1u);
    }
}

TEST_F(KorvoCoreTest, AVolumeDragIsHeardAtEveryStepAndWrittenOnce)
{
    const std::uint64_t syncs = AtomicFileSyncCount();
    for (int step = 1; step <= 50; ++step)
        ASSERT_EQ(core.ApplyVolume(-20 * step), S_OK);
    std::int32_t volume = 0;
    controller->GetVolume(volume);
    EXPECT_EQ(volume, -1000);
    EXPECT_EQ(heard.Count(NotifyCode::VolumeChanged), 50); // each step the engine took
    ASSERT_TRUE(saveTimer->Fire());
    EXPECT_FALSE(saveTimer->Fire());
    EXPECT_EQ(WritesSince(syncs), 1u);
    EXPECT_EQ(StoredVolume(), -1000);
}

// A rebuilt graph gets the volume back from the engine itself: nothing is
// announced or written, and what plays is as loud as before.
TEST_F(KorvoCoreTest, AGraphRebuildKeepsTheVolumeWithoutAnnouncingOrWritingIt)
{
    ASSERT_EQ(core.ApplyVolume(-700), S_OK);
    saveTimer->Fire();
    heard.heard.clear();
    const std::uint64_t syncs = AtomicFileSyncCount();

    ASSERT_EQ(controller->SetTimeShift(true), S_OK);
    ASSERT_EQ(controller->SetTimeShift(false), S_OK);
    ui->drain();
    EXPECT_EQ(heard.Count(NotifyCode::VolumeChanged), 0);
    EXPECT_FALSE(saveTimer->IsActive());
    EXPECT_EQ(AtomicFileSyncCount(), syncs);
    std::int32_t volume = 0;
    controller->GetVolume(volume);
    EXPECT_EQ(volume, -700);
}

// Where the file must be current, a change still waiting is written at
// once: at exit, before the machine sleeps, before a recording starts.
TEST_F(KorvoCoreTest, PendingSettingsAreWrittenAtExitSuspendAndRecordingStart)
{
    struct Case {
        const char* when;
        std::function<void(KorvoCoreTest&)> act;
    };
    const Case cases[] = {
        {"exit", [](KorvoCoreTest& t) { t.core.Exit(); }},
        {"suspend", [](KorvoCoreTest& t) { t.core.Suspend(); }},
        {"recording",
         [](KorvoCoreTest& t) {
             const InstantStartResult started = t.core.StartInstantRecording();
             ASSERT_EQ(started.outcome, InstantStart::Started) << started.problem;
         }},
    };
    int volume = -100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        if (!core.RadioOpen()) {
            ASSERT_EQ(core.OpenEx(false).how, RadioOpening::Opened);
        }
        saveTimer->Fire();
        volume -= 100;
        ASSERT_EQ(core.ApplyVolume(volume), S_OK);
        ASSERT_TRUE(saveTimer->IsActive());
        c.act(*this);
        EXPECT_EQ(StoredVolume(), volume);
    }
    core.StopInstantRecording();
}

TEST_F(KorvoCoreTest, TimersTakeTheirPeriodsFromTheClock)
{
    core.StartTimers(true);
    ASSERT_TRUE(core.Timers().Status().isActive());
    EXPECT_EQ(core.Timers().Status().interval(), 2000);
    ASSERT_TRUE(core.Timers().Schedule().isActive());
    EXPECT_EQ(core.Timers().Schedule().interval(), 46000); // 18:30:15 -> 18:31:01
    clock.set(kFriday183015 + 46);                         // 18:31:01, when it fires
    core.OnScheduleTimer();
    EXPECT_EQ(core.Timers().Schedule().interval(), 60000);
    clock.set(kFriday183015 + 40); // 18:30:55, fired early: never twice in a minute
    core.OnScheduleTimer();
    EXPECT_EQ(core.Timers().Schedule().interval(), 66000);
    core.StopTimers();
    EXPECT_FALSE(core.Timers().Status().isActive());
    EXPECT_FALSE(core.Timers().Schedule().isActive());

    // A radio that is not open runs no schedule timer (it starts when the
    // receiver arrives), and a hidden window no status timer.
    controller->Close();
    core.StartTimers(false);
    EXPECT_FALSE(core.Timers().Schedule().isActive());
    EXPECT_FALSE(core.Timers().Status().isActive());
}

// Sleep ends the instant recording as closing the radio finishes its file:
// it is filed with what it got, and the core no longer records.
TEST_F(KorvoCoreTest, SuspendFilesTheInstantRecording)
{
    const InstantStartResult started = core.StartInstantRecording();
    ASSERT_EQ(started.outcome, InstantStart::Started) << started.problem;
    EXPECT_TRUE(core.IsInstantRecording());
    EXPECT_TRUE(Hear(0.5));
    clock.advance(90);

    core.Suspend();
    EXPECT_FALSE(core.IsInstantRecording());
    EXPECT_FALSE(core.RadioOpen());
    EXPECT_FALSE(core.Timers().Schedule().isActive());
    EXPECT_EQ(core.LastRecordingPath(), started.path);
    ASSERT_EQ(scheduler.GetRecordedList().GetCount(), 1u);
    const CSchedEvent* filed = scheduler.GetRecordedList().GetFirstRecord();
    EXPECT_EQ(filed->location, started.path);
    EXPECT_EQ(filed->duration, 2); // 90 s: a remainder above 29 s counts
}

} // namespace
} // namespace korvo::test

namespace korvo::test {
namespace {

// A sound card with no inputs: the receiver opens, its audio cannot.
class NoInputsFactory final : public MediaFactory {
public:
    std::vector<std::string> ListAudioInputs() override { return {}; }
    GstElement* CreateCaptureElement(const std::string&) override { return nullptr; }
    GstElement* CreateRenderer() override { return nullptr; }
    std::optional<std::vector<std::string>> ListInputs(const std::string&) override { return std::nullopt; }
    HResult EnableInput(const std::string&, const std::string&) override { return E_FAIL; }
};

class RadioOpeningTest : public ControllerFixture {
protected:
    std::unique_ptr<CRadioController> ControllerWithoutAudio()
    {
        ControllerSeams seams;
        seams.radio = UsbRadioSeams{std::make_shared<sim::SimHidTransport>(receiver),
                                    std::make_shared<sim::SimDeviceWatcher>(receiver, ui), ui};
        seams.media = std::make_shared<NoInputsFactory>();
        seams.pluginFolders = {KORVO_PLUGIN_DIR};
        return std::make_unique<CRadioController>(std::move(seams));
    }

    // Pop on 101.1 MHz is the stored station; the receiver stands elsewhere.
    void StoreStation()
    {
        CPreferences stored;
        stored.LoadPreferences();
        stored.SetLastBand(kBandFM);
        stored.SetLastFreq(kBandFM, 101100, -1);
        ASSERT_EQ(stored.Save(), S_OK);
    }
};

TEST_F(RadioOpeningTest, EachWayOpeningCanGoIsToldApart)
{
    struct Case {
        const char* name;
        bool withAudio;
        bool allowNoAudio;
        bool plugged;
        RadioOpening how;
        bool openAfter;
        int tunedKHz; // 0: not looked at
    };
    const Case cases[] = {
        {"radio and audio", true, false, true, RadioOpening::Opened, true, 101100},
        {"no audio, tuning allowed", false, true, true, RadioOpening::TuningOnly, true, 101100},
        {"no audio, audio needed", false, false, true, RadioOpening::NoAudio, false, 0},
        {"no receiver", true, true, false, RadioOpening::NoReceiver, false, 0},
    };
    StoreStation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receiver->tuning()->set(true, 88100);
        if (!c.plugged)
            receiver->unplug();
        std::unique_ptr<CRadioController> own = c.withAudio ? MakeController() : ControllerWithoutAudio();
        const RadioOpenResult opened = OpenRadio(*own, c.allowNoAudio);
        ui->drain();
        EXPECT_EQ(opened.how, c.how);
        EXPECT_EQ(own->IsConnected(), c.openAfter);
        if (c.tunedKHz) {
            EXPECT_EQ(receiver->frequencyKHz(), c.tunedKHz);
        }
        own->Close();
        ui->drain();
    }
}

TEST_F(RadioOpeningTest, AReceiverHeldByAnotherProgramIsSaidSo)
{
    LockHolder other("Korvo");
    ASSERT_TRUE(other.acquired());
    const RadioOpenResult opened = OpenRadio(*controller, true);
    EXPECT_EQ(opened.how, RadioOpening::Held);
    EXPECT_EQ(opened.result, ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(controller->IsConnected());
}

} // namespace
} // namespace korvo::test

namespace korvo::test {
namespace {

// The handler only writes into a pipe: the signal reaches the program on its
// event loop, as a plain call with the signal's number.
TEST(QuitSignalsTest, ASignalArrivesOnTheEventLoopWithItsNumber)
{
    EnsureApplication();
    std::vector<int> heard;
    {
        CQuitSignals quitSignals([&heard](int signal) { heard.push_back(signal); });
        ASSERT_TRUE(quitSignals.IsValid());
        ASSERT_EQ(::raise(SIGHUP), 0);
        EXPECT_TRUE(heard.empty());     // nothing runs inside the handler
        QDeadlineTimer deadline(30000); // a bound, not a wait
        while (heard.empty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(heard, std::vector<int>{SIGHUP});
}

} // namespace
} // namespace korvo::test
