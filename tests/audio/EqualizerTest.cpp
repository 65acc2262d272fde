// The listening equaliser on the listener sink: what a band and the preamp
// do to the simulated station's tone, and that off leaves every sample as
// the branch received it.
#include "audio/EqualizerRamp.h"
#include "audio/ListeningEqualizer.h"
#include "tests/audio/EngineFixture.h"
#include "tests/support/TempDir.h"
#include "tests/wavwriter/WavFileCheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace korvo::test {
namespace {

using namespace std::chrono_literals;

constexpr int kJazzKHz = 103900; // the station's tone, 880 Hz, sits in the 1 kHz band
constexpr double kJazzHz = 880.0;
constexpr int k1kBand = 5;
constexpr int k31HzBand = 0;

double Db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// Collects the buffers that enter the listening branch and those the
// listener renders, by time stamp, to compare them sample for sample.
class BranchTap {
public:
    void Attach(GstElement* listening, sim::ListenerSink& listener)
    {
        const GstPtr<GstPad> input = Adopt(gst_element_get_static_pad(listening, "sink"));
        gst_pad_add_probe(input.get(), GST_PAD_PROBE_TYPE_BUFFER, OnInput, this, nullptr);
        listener.SetRenderHook([this](const std::int16_t* samples, std::size_t frames, std::uint64_t pts) {
            const std::lock_guard lock(mutex_);
            if (collecting_)
                rendered_[pts].assign(samples, samples + 2 * frames);
        });
    }
    void Collect()
    {
        const std::lock_guard lock(mutex_);
        input_.clear();
        rendered_.clear();
        collecting_ = true;
    }
    // Buffers compared, and how many of them differ.
    std::pair<int, int> Compare()
    {
        const std::lock_guard lock(mutex_);
        collecting_ = false;
        int compared = 0, differing = 0;
        for (const auto& [pts, samples] : rendered_) {
            const auto in = input_.find(pts);
            if (in == input_.end())
                continue;
            ++compared;
            differing += in->second == samples ? 0 : 1;
        }
        return {compared, differing};
    }

private:
    static GstPadProbeReturn OnInput(GstPad*, GstPadProbeInfo* info, gpointer data)
    {
        auto* self = static_cast<BranchTap*>(data);
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        GstMapInfo map;
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const std::lock_guard lock(self->mutex_);
            if (self->collecting_) {
                const auto* samples = reinterpret_cast<const std::int16_t*>(map.data);
                self->input_[GST_BUFFER_PTS(buffer)].assign(samples, samples + map.size / 2);
            }
            gst_buffer_unmap(buffer, &map);
        }
        return GST_PAD_PROBE_OK;
    }

    std::mutex mutex_;
    bool collecting_ = false;
    std::map<std::uint64_t, std::vector<std::int16_t>> input_;
    std::map<std::uint64_t, std::vector<std::int16_t>> rendered_;
};

class EqualizerListeningTest : public EngineFixture {
protected:
    void Start()
    {
        tuning_.set(true, kJazzKHz);
        MakeEngine();
        ASSERT_EQ(engine_->Initialize(), S_OK);
        ASSERT_TRUE(Hear(0.3));
    }
    // Applies the settings and lets the listener hear them in full.
    void Play(const EqualizerSettings& settings)
    {
        engine_->ApplyEqualizer(settings);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!engine_->IsEqualizerSettled() && std::chrono::steady_clock::now() < deadline)
            ASSERT_TRUE(Hear(0.05));
        ASSERT_TRUE(engine_->IsEqualizerSettled());
        ASSERT_TRUE(Hear(0.4)); // what is queued before the renderer plays out
    }
};

EqualizerSettings Curve(double preampDb, int band, double gainDb)
{
    EqualizerSettings settings;
    settings.on = true;
    settings.preset = EqualizerPreset::Custom;
    settings.preampDb = preampDb;
    if (band >= 0)
        settings.gainsDb[static_cast<std::size_t>(band)] = gainDb;
    return settings;
}

TEST_F(EqualizerListeningTest, BandsAndPreampShapeTheTunedStationsTone)
{
    Start();
    const double off = Tone(kJazzHz);
    ASSERT_GT(off, 0.3);

    struct Case {
        const char* name;
        EqualizerSettings settings;
        double minDb;
        double maxDb;
    };
    const Case cases[] = {
        {"+12 dB in its band lifts the tone over the preamp's cut", Curve(-12, k1kBand, 12), -2.0, 1.0},
        {"the preamp alone lowers it by its own amount", Curve(-12, -1, 0), -12.5, -11.5},
        {"+12 dB far below it leaves it where the preamp put it", Curve(-12, k31HzBand, 12), -12.5, -11.0},
        {"-12 dB in its band takes it down", Curve(0, k1kBand, -12), -13.0, -9.0},
        {"the flat preset changes nothing", WithEqualizerPreset(Curve(0, -1, 0), EqualizerPreset::Flat), -0.1,
         0.1},
    };
    for (const auto& c : cases) {
        Play(c.settings);
        const double change = Db(Tone(kJazzHz) / off);
        EXPECT_GE(change, c.minDb) << c.name;
        EXPECT_LE(change, c.maxDb) << c.name;
    }
    Play(EqualizerSettings{});
    EXPECT_NEAR(Db(Tone(kJazzHz) / off), 0.0, 0.1);
}

TEST_F(EqualizerListeningTest, OffTheBranchPlaysEverySampleAsItArrived)
{
    Start();
    GstElement* listening = Find(CAudioEngine::kListeningName);
    ASSERT_NE(listening, nullptr);
    BranchTap tap;
    tap.Attach(listening, factory_->Listener());
    gst_object_unref(listening);

    EqualizerSettings bass = WithEqualizerPreset({}, EqualizerPreset::Bass);
    struct Case {
        const char* name;
        std::function<void()> before;
        bool identical;
    };
    const Case cases[] = {
        {"never switched on", [] {}, true},
        {"on with a curve",
         [&] {
             bass.on = true;
             Play(bass);
         },
         false},
        {"switched off again",
         [&] {
             bass.on = false;
             Play(bass);
         },
         true},
        {"on and flat", [&] { Play(WithEqualizerPreset(Curve(0, -1, 0), EqualizerPreset::Flat)); }, true},
    };
    for (const auto& c : cases) {
        c.before();
        tap.Collect();
        ASSERT_TRUE(Hear(0.5));
        const auto [compared, differing] = tap.Compare();
        ASSERT_GE(compared, 5) << c.name;
        if (c.identical)
            EXPECT_EQ(differing, 0) << c.name << ": " << differing << " of " << compared
                                    << " buffers changed";
        else
            EXPECT_EQ(differing, compared) << c.name;
    }
    factory_->Listener().SetRenderHook({});
}

TEST_F(EqualizerListeningTest, SettingsOutliveARebuildAndChangesNeverRebuild)
{
    Start();
    GstElement* before = Find(ListeningEqualizer::kEqualizerName);
    ASSERT_NE(before, nullptr);
    const double off = Tone(kJazzHz);
    for (double gain : {-12.0, -6.0, 0.0, -12.0})
        Play(Curve(0, k1kBand, gain));
    GstElement* after = Find(ListeningEqualizer::kEqualizerName);
    EXPECT_EQ(before, after) << "a change of gain keeps the branch";
    gst_object_unref(before);
    gst_object_unref(after);

    ASSERT_EQ(engine_->SetTimeShift(true), S_OK); // rebuilds the listening branch
    ASSERT_TRUE(Hear(0.6));
    EXPECT_LT(Db(Tone(kJazzHz) / off), -9.0) << "the new branch starts with the settings";

    // The time-shift buffer stores what the tee gives it: the equaliser
    // stands behind it, inside the listening branch.
    GstElement* listening = Find(CAudioEngine::kListeningName);
    GstElement* equalizer = Find(ListeningEqualizer::kEqualizerName);
    ASSERT_NE(listening, nullptr);
    ASSERT_NE(equalizer, nullptr);
    EXPECT_EQ(PeerOf(listening, "sink"), CAudioEngine::kTimeShiftName);
    EXPECT_EQ(GST_OBJECT_PARENT(equalizer), GST_OBJECT(listening));
    gst_object_unref(equalizer);
    gst_object_unref(listening);
}

// Peak amplitude of a file's first channel as sox measures it, 0..1.
double PeakOf(const std::string& file)
{
    const std::string out = RunCommand("sox '" + file + "' -n remix 1 stat 2>&1");
    const auto at = out.find("Maximum amplitude:");
    return at == std::string::npos ? -1.0 : std::atof(out.c_str() + at + 18);
}

TEST_F(EqualizerListeningTest, ARecordingKeepsTheSignalTheListenerHearsEqualized)
{
    Start();
    Play(Curve(-12, k1kBand, -12));
    EXPECT_LT(Db(Tone(kJazzHz)), -20.0) << "what the listener hears is cut";

    TempDir dir;
    const std::string file = dir / "untouched.wav";
    ASSERT_EQ(engine_->StartRecording(file, engine_->FindFormat("WAV Format"), false), S_OK);
    ASSERT_TRUE(Hear(1.0));
    ASSERT_EQ(engine_->StopRecording(), S_OK);
    EXPECT_NEAR(PeakOf(file), 0.5, 0.01) << "the station's tone at the level it was received";
}

// The largest change of slope between neighbouring samples over the last
// `frames` heard: a sine of amplitude A at w rad/sample has A * w * w at
// most; a click is far above it.
double LargestBend(const std::vector<std::int16_t>& samples)
{
    double largest = 0.0;
    for (std::size_t i = 2; i < samples.size(); ++i)
        largest = std::max(largest, std::abs(samples[i] - 2.0 * samples[i - 1] + samples[i - 2]) / 32768.0);
    return largest;
}

TEST_F(EqualizerListeningTest, LargeChangesNeverClick)
{
    Start();
    struct Case {
        const char* name;
        EqualizerSettings settings;
    };
    const Case cases[] = {
        {"switched on with the preamp down and its band up", Curve(-12, k1kBand, 12)},
        {"its band from +12 through 0 to -12 dB", Curve(-12, k1kBand, -12)},
        {"switched off", EqualizerSettings{}},
        {"its band alone cut by 12 dB", Curve(0, k1kBand, -12)},
        {"switched off from there (into passthrough)", EqualizerSettings{}},
        {"the preamp alone from 0 to -12 dB", Curve(-12, -1, 0)},
        {"the preamp back to 0 dB", Curve(0, -1, 0)},
    };
    auto& listener = factory_->Listener();
    for (const auto& c : cases) {
        const double before = LargestBend(listener.LastSamples(0, kWindow));
        const std::uint64_t from = listener.FramesHeard();
        Play(c.settings);
        const auto frames = static_cast<std::size_t>(listener.FramesHeard() - from);
        const double during = LargestBend(listener.LastSamples(0, frames));
        const double after = LargestBend(listener.LastSamples(0, kWindow));
        ASSERT_GT(std::min(before, after), 0.0) << c.name;
        EXPECT_LT(during, 1.25 * std::max(before, after))
            << c.name << ": " << during << " while changing, " << before << " before, " << after << " after";
    }
}

TEST(EqualizerRampTest, StepsAtMostThreeDecibelsAndLandsExactly)
{
    EqualizerRamp ramp;
    EqualizerSettings settings = WithEqualizerPreset({}, EqualizerPreset::Bass);
    settings.on = true;
    settings.gainsDb[9] = -12.0;
    ramp.SetTarget(EqualizerRamp::TargetOf(settings));
    EXPECT_FALSE(ramp.Settled());
    EqualizerRamp::Values last = ramp.Current();
    int steps = 0;
    while (ramp.Step()) {
        for (int i = 0; i < EqualizerRamp::kValueCount; ++i)
            EXPECT_LE(std::abs(ramp.Current()[i] - last[i]), EqualizerRamp::kStepDb);
        last = ramp.Current();
        ASSERT_LT(++steps, 10);
    }
    EXPECT_EQ(steps, 4) << "out of passthrough in steps of 3 dB to 12 dB";
    EXPECT_EQ(ramp.Current(), EqualizerRamp::TargetOf(settings));

    settings.on = false; // off asks for 0 dB everywhere, exactly, through the landing gain
    ramp.SetTarget(EqualizerRamp::TargetOf(settings));
    bool landed = false;
    while (ramp.Step()) {
        const auto& now = ramp.Current();
        const bool atLanding = std::all_of(now.begin() + 1, now.end(),
                                           [](double v) { return std::abs(v) <= EqualizerRamp::kLandingDb; });
        landed = landed || (atLanding && !ramp.Settled());
    }
    EXPECT_TRUE(landed);
    EXPECT_EQ(ramp.Current(), EqualizerRamp::Values{});
}

} // namespace
} // namespace korvo::test
