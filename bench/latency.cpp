// How soon the listener hears things: the radio controller on the simulated
// receiver, its sound on the listener sink paced by the clock (as a person
// would hear it). Each station of the simulated receiver has its own tone;
// every rendered buffer is looked at (Goertzel) the moment the sink renders
// it, so "heard" is the render time of the first buffer that carries the
// awaited tone. Each figure is the median of at least 20 trials with their
// minimum and maximum:
//   - a buffer leaves the capture element -> it is rendered (per buffer,
//     matched by time stamp), and the CPU share of plain listening;
//   - Tune -> the new station heard;
//   - a change of an equaliser band -> its first step heard;
//   - time shift: jump to the start -> the oldest audio heard, and jump to
//     live -> the live station heard;
//   - pause -> the sound stops, resume -> sound again;
//   - OpenEx -> the first tone of the stored station, and whether anything
//     else (inter-station noise) was heard before it.
// Wall-clock figures on a loaded machine include its scheduling delays;
// the CPU share is measured in CPU time.
//
// Usage: latency [trials, default 25]
#include "app/RadioController.h"
#include "bench/BenchSupport.h"
#include "platform/QueueUiDispatcher.h"
#include "sim/SimulatedSeams.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gst/gst.h>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using korvo::CRadioController;
using korvo::sim::ListenerSink;

constexpr double kToneLevel = 0.2;  // Goertzel amplitude that counts as "this station is heard"
constexpr double kSoundRms = 0.002; // anything above this is sound (the noise between stations is ~0.006)
constexpr auto kBound = std::chrono::seconds(5); // safety bound of every wait

// Stations of the simulated receiver's band plan, with their tones.
struct Station {
    int kHz;
    double hz;
};
constexpr Station kClassic{88100, 440.0};
constexpr Station kPop{101100, 784.0};
constexpr Station kEdge{107900, 988.0};
constexpr Station kTalk{94300, 587.0};

double ToneLevel(const std::int16_t* samples, std::size_t frames, double hz)
{
    const double w = 2.0 * std::numbers::pi * hz / ListenerSink::kRate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double s0 = samples[2 * i] / 32768.0 + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return frames ? 2.0 * std::sqrt(std::max(power, 0.0)) / frames : 0.0;
}

double Rms(const std::int16_t* samples, std::size_t frames)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < frames; ++i)
        sum += (samples[2 * i] / 32768.0) * (samples[2 * i] / 32768.0);
    return frames ? std::sqrt(sum / frames) : 0.0;
}

// One rendered buffer as the listener heard it.
struct Heard {
    Clock::time_point at;
    std::size_t frames;
    std::uint64_t pts;
    double rms;
    std::map<int, double> tones; // kHz of a station -> level of its tone
};

// Collects every rendered buffer with its render time; the benchmark waits
// on it for the buffer it expects.
class Ear {
public:
    explicit Ear(ListenerSink& listener) : listener_(listener)
    {
        listener_.SetRenderHook([this](const std::int16_t* samples, std::size_t frames, std::uint64_t pts) {
            Heard h{Clock::now(), frames, pts, Rms(samples, frames), {}};
            for (const Station& s : {kClassic, kPop, kEdge, kTalk})
                h.tones[s.kHz] = ToneLevel(samples, frames, s.hz);
            {
                std::lock_guard lock(mutex_);
                heard_.push_back(std::move(h));
            }
            changed_.notify_all();
        });
    }
    ~Ear() { listener_.SetRenderHook({}); }

    std::size_t Count() const
    {
        std::lock_guard lock(mutex_);
        return heard_.size();
    }

    // The first buffer from index `from` on that `match` accepts, waiting
    // for it (the UI queue drained meanwhile); none when the bound passes.
    std::optional<Heard> WaitFor(std::size_t from, const std::function<bool(const Heard&)>& match,
                                 korvo::QueueUiDispatcher& ui, std::size_t* index = nullptr)
    {
        const auto deadline = Clock::now() + kBound;
        std::unique_lock lock(mutex_);
        for (std::size_t i = from;; ++i) {
            while (i >= heard_.size()) {
                lock.unlock();
                ui.drain();
                lock.lock();
                if (i < heard_.size())
                    break;
                if (changed_.wait_until(lock,
                                        std::min(deadline, Clock::now() + std::chrono::milliseconds(10))) ==
                        std::cv_status::timeout &&
                    Clock::now() >= deadline)
                    return std::nullopt;
            }
            if (match(heard_[i])) {
                if (index)
                    *index = i;
                return heard_[i];
            }
        }
    }

    // Lets `seconds` of audio be rendered.
    bool Listen(double seconds, korvo::QueueUiDispatcher& ui)
    {
        std::size_t frames = 0;
        std::size_t from = Count();
        return WaitFor(
                   from,
                   [&](const Heard& h) {
                       frames += h.frames;
                       return frames >= static_cast<std::size_t>(seconds * ListenerSink::kRate);
                   },
                   ui)
            .has_value();
    }

    std::vector<Heard> Since(std::size_t from) const
    {
        std::lock_guard lock(mutex_);
        return {heard_.begin() + static_cast<std::ptrdiff_t>(std::min(from, heard_.size())), heard_.end()};
    }

private:
    ListenerSink& listener_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Heard> heard_;
};

auto HearsStation(const Station& s)
{
    return [kHz = s.kHz](const Heard& h) {
        const auto best = std::max_element(h.tones.begin(), h.tones.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        return best->first == kHz && best->second > kToneLevel;
    };
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Figure {
    const char* name;
    double targetMs;
    std::vector<double> samples;
    int failures = 0;
};

void Print(const Figure& f)
{
    if (f.samples.empty()) {
        std::printf("%-46s no measurement (%d failed)\n", f.name, f.failures);
        return;
    }
    std::vector<double> v = f.samples;
    std::sort(v.begin(), v.end());
    const double median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    std::printf("%-46s median %6.1f ms  min %6.1f  max %6.1f  n=%zu%s  target <= %.0f ms%s\n", f.name, median,
                v.front(), v.back(), v.size(), f.failures ? " (some failed)" : "", f.targetMs,
                median <= f.targetMs ? "" : "  MISSED");
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Capture -> render of every buffer over `seconds` of plain listening,
// matched by time stamp (the listening branch keeps the capture's stamps).
Figure CaptureToRender(CRadioController& c, Ear& ear, korvo::QueueUiDispatcher& ui, double seconds)
{
    Figure f{"buffer leaves capture -> rendered", 30, {}};
    std::mutex mutex;
    std::map<std::uint64_t, Clock::time_point> left;
    GstElement* capture = gst_bin_get_by_name(GST_BIN(c.MainPipeline()), korvo::CAudioEngine::kCaptureName);
    GstPad* pad = capture ? gst_element_get_static_pad(capture, "src") : nullptr;
    if (!pad) {
        ++f.failures;
        return f;
    }
    auto record = [&](GstBuffer* buffer) {
        std::lock_guard lock(mutex);
        left[GST_BUFFER_PTS(buffer)] = Clock::now();
    };
    using Record = decltype(record);
    const gulong probe = gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo* info, gpointer data) {
            (*static_cast<Record*>(data))(GST_PAD_PROBE_INFO_BUFFER(info));
            return GST_PAD_PROBE_OK;
        },
        &record, nullptr);
    ear.Listen(0.2, ui);
    const std::size_t from = ear.Count();
    ear.Listen(seconds, ui);
    gst_pad_remove_probe(pad, probe);
    gst_object_unref(pad);
    gst_object_unref(capture);
    std::lock_guard lock(mutex);
    for (const Heard& h : ear.Since(from)) {
        const auto it = left.find(h.pts);
        if (it != left.end())
            f.samples.push_back(Ms(h.at - it->second));
        else
            ++f.failures;
    }
    return f;
}

double ListeningCpuPercent(Ear& ear, korvo::QueueUiDispatcher& ui, double seconds)
{
    const double cpu0 = korvo::bench::CpuSeconds();
    const auto wall0 = Clock::now();
    ear.Listen(seconds, ui);
    return 100.0 * (korvo::bench::CpuSeconds() - cpu0) /
           std::chrono::duration<double>(Clock::now() - wall0).count();
}

void TuneTo(CRadioController& c, const Station& s)
{
    c.SetFrequency(s.kHz);
    c.Tune();
}

// A band of the equaliser cut by 12 dB, then set back, in turns: from the
// call to the first rendered buffer whose tone moved by its first ramp step
// (more than 0.5 dB; 1 kHz band, Pop's 784 Hz tone).
Figure EqualizerToHeard(CRadioController& c, Ear& ear, korvo::QueueUiDispatcher& ui, int trials)
{
    Figure f{"equaliser band change -> heard", 50, {}};
    TuneTo(c, kPop);
    korvo::EqualizerSettings eq;
    eq.on = true;
    eq.preset = korvo::EqualizerPreset::Custom;
    c.ApplyEqualizer(eq);
    ear.Listen(0.5, ui);
    for (int i = 0; i < trials; ++i) {
        const bool cut = i % 2 == 0;
        std::size_t from = ear.Count();
        ear.Listen(0.15 + 0.011 * (i % 5), ui); // spread the changes over the capture period
        const std::vector<Heard> before = ear.Since(from);
        const double level = before.empty() ? 0.0 : before.back().tones.at(kPop.kHz);
        from = ear.Count();
        eq.gainsDb[5] = cut ? -12.0 : 0.0;
        const auto t0 = Clock::now();
        c.ApplyEqualizer(eq);
        const auto moved = [&](const Heard& h) {
            const double now = h.tones.at(kPop.kHz);
            return cut ? now < level * 0.944 : now > level * 1.059;
        };
        if (const auto h = ear.WaitFor(from, moved, ui))
            f.samples.push_back(Ms(h->at - t0));
        else
            ++f.failures;
        ear.Listen(0.6, ui); // the ramp's remaining steps
    }
    c.ApplyEqualizer({});
    ear.Listen(0.3, ui);
    return f;
}

Figure TuneToHeard(CRadioController& c, Ear& ear, korvo::QueueUiDispatcher& ui, int trials)
{
    Figure f{"Tune -> new station heard", 50, {}};
    for (int i = 0; i < trials; ++i) {
        const Station& next = i % 2 ? kClassic : kPop;
        ear.Listen(0.15 + 0.011 * (i % 5), ui); // spread the tunes over the capture period
        const std::size_t from = ear.Count();
        const auto t0 = Clock::now();
        TuneTo(c, next);
        if (const auto h = ear.WaitFor(from, HearsStation(next), ui))
            f.samples.push_back(Ms(h->at - t0));
        else
            ++f.failures;
    }
    return f;
}

struct TimeShiftFigures {
    Figure toStart{"time shift: jump to start -> old audio heard", 80, {}};
    Figure toLive{"time shift: jump to live -> live heard", 50, {}};
    Figure pause{"pause -> silence", 50, {}};
    Figure resume{"resume -> audio", 50, {}};
};

// Each trial starts a fresh buffer: Classic for a second, then Pop; the jump
// to the start must bring Classic back; then, with Edge tuned live, the
// jump to live must bring Edge.
void TimeShiftTrials(CRadioController& c, Ear& ear, korvo::QueueUiDispatcher& ui, int trials,
                     TimeShiftFigures& out)
{
    for (int i = 0; i < trials; ++i) {
        TuneTo(c, kClassic);
        c.SetTimeShift(false);
        c.SetTimeShift(true);
        ear.Listen(1.0, ui);
        TuneTo(c, kPop);
        ear.Listen(0.3 + 0.011 * (i % 5), ui);

        std::size_t from = ear.Count();
        auto t0 = Clock::now();
        c.SetPositionPercent(0.0);
        if (const auto h = ear.WaitFor(from, HearsStation(kClassic), ui))
            out.toStart.samples.push_back(Ms(h->at - t0));
        else
            ++out.toStart.failures;

        TuneTo(c, kEdge);
        ear.Listen(0.2, ui); // still Classic from the buffer
        from = ear.Count();
        t0 = Clock::now();
        c.SetPositionPercent(100.0);
        if (const auto h = ear.WaitFor(from, HearsStation(kEdge), ui))
            out.toLive.samples.push_back(Ms(h->at - t0));
        else
            ++out.toLive.failures;

        // Pause: the last sound heard ends at the render time of the last
        // buffer with sound plus its length.
        ear.Listen(0.2 + 0.011 * (i % 5), ui);
        from = ear.Count();
        t0 = Clock::now();
        c.Pause(true);
        // Nothing more arrives while paused; listen to the clock for 300 ms.
        const auto until = Clock::now() + std::chrono::milliseconds(300);
        while (Clock::now() < until)
            ui.waitAndDrain(10);
        Clock::time_point lastEnd = t0;
        for (const Heard& h : ear.Since(from))
            if (h.rms > kSoundRms)
                lastEnd = h.at + std::chrono::microseconds(h.frames * 1000000 / ListenerSink::kRate);
        out.pause.samples.push_back(Ms(lastEnd - t0));

        from = ear.Count();
        t0 = Clock::now();
        c.Pause(false);
        if (const auto h = ear.WaitFor(
                from, [](const Heard& x) { return x.rms > kSoundRms; }, ui))
            out.resume.samples.push_back(Ms(h->at - t0));
        else
            ++out.resume.failures;
    }
    c.SetTimeShift(false);
}

struct OpenExFigures {
    Figure firstTone{"OpenEx -> first tone of the stored station", 60, {}};
    std::vector<double> noiseMs; // sound other than the station heard before it
};

} // namespace

int main(int argc, char** argv)
{
    gst_init(&argc, &argv);
    const int trials = std::max(20, argc > 1 ? std::atoi(argv[1]) : 25);

    const korvo::bench::PrivateHome home("korvo-latency");

    auto ui = std::make_shared<korvo::QueueUiDispatcher>();
    auto seams = korvo::sim::MakeSimulatedSeams(ui, korvo::sim::SimSound::Listener);
    auto makeController = [&] {
        auto c = std::make_unique<CRadioController>(
            korvo::ControllerSeams{seams.radio, seams.media, {KORVO_PLUGIN_DIR}});
        c->SetNotifyWindow(ui.get());
        return c;
    };
    Ear ear(seams.audio->Listener());

    // OpenEx with Pop stored as the last station; the receiver is left on
    // another station each time, as a receiver unplugged elsewhere would be.
    OpenExFigures openEx;
    {
        auto c = makeController();
        if (korvo::Failed(c->OpenEx(true))) {
            std::fprintf(stderr, "OpenEx failed\n");
            return 1;
        }
        TuneTo(*c, kPop);
        c->Close();
        ui->drain();
    }
    for (int i = 0; i < trials; ++i) {
        seams.receiver->tuning()->set(true, kTalk.kHz);
        auto c = makeController();
        const std::size_t from = ear.Count();
        const auto t0 = Clock::now();
        c->OpenEx(true);
        std::size_t index = 0;
        if (const auto h = ear.WaitFor(from, HearsStation(kPop), *ui, &index)) {
            openEx.firstTone.samples.push_back(Ms(h->at - t0));
            double noise = 0;
            for (const Heard& x : ear.Since(from))
                if (x.at < h->at && x.rms > kSoundRms)
                    noise += 1000.0 * x.frames / ListenerSink::kRate;
            openEx.noiseMs.push_back(noise);
        } else {
            ++openEx.firstTone.failures;
        }
        ear.Listen(0.1, *ui);
        c->Close();
        ui->drain();
    }

    auto c = makeController();
    if (korvo::Failed(c->OpenEx(true))) {
        std::fprintf(stderr, "OpenEx failed\n");
        return 1;
    }
    ear.Listen(0.5, *ui);
    const Figure capture = CaptureToRender(*c, ear, *ui, 0.05 * trials + 0.5);
    const double cpu = ListeningCpuPercent(ear, *ui, 5.0);
    const Figure tune = TuneToHeard(*c, ear, *ui, trials);
    const Figure equalizer = EqualizerToHeard(*c, ear, *ui, trials);
    TimeShiftFigures shift;
    TimeShiftTrials(*c, ear, *ui, trials, shift);
    c->Close();
    ui->drain();
    c.reset();

    std::printf("latency on the simulated receiver, listener sink paced by the clock, %d trials each\n",
                trials);
    Print(capture);
    std::printf("%-46s %.2f %% of one core (target < 3 %%)\n", "plain listening CPU", cpu);
    Print(tune);
    Print(equalizer);
    Print(shift.toStart);
    Print(shift.toLive);
    Print(shift.pause);
    Print(shift.resume);
    Print(openEx.firstTone);
    const auto noisy =
        std::count_if(openEx.noiseMs.begin(), openEx.noiseMs.end(), [](double n) { return n > 0; });
    std::printf("%-46s median %.1f ms of other sound before it, in %ld of %zu starts (target: none)\n",
                "OpenEx: noise before the stored station", Median(openEx.noiseMs), static_cast<long>(noisy),
                openEx.noiseMs.size());
    return 0;
}
