// The equaliser's sound without GStreamer: what a band does to tones at and
// away from it, that 0 dB leaves every sample alone, that gains glide,
// that loud results clip instead of wrapping, and that how the audio is cut
// into buffers (or the path long buffers take) changes no sample.
#include "audio/EqualizerFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <vector>

namespace korvo::test {
namespace {

using Gains = EqualizerFilter::Gains;

constexpr std::size_t kBuffer = 2205; // 50 ms at 44.1 kHz, what the engine plays

Gains Band(int band, double db, double preampDb = 0.0)
{
    Gains gains{};
    gains[0] = preampDb;
    if (band >= 0)
        gains[static_cast<std::size_t>(band) + 1] = db;
    return gains;
}

// Interleaved sine of `amplitude` on every channel.
std::vector<std::int16_t> Sine(double hz, double amplitude, std::size_t frames, int channels = 2,
                               int rate = 44100)
{
    std::vector<std::int16_t> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double value =
            amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c)
            samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<std::int16_t>(std::lrint(value));
    }
    return samples;
}

std::vector<std::int16_t> Noise(std::size_t count, unsigned seed, int spread = 20000)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-spread, spread);
    std::vector<std::int16_t> samples(count);
    for (auto& s : samples)
        s = static_cast<std::int16_t>(value(random));
    return samples;
}

// Plays `samples` in buffers of `frames` (the last one shorter), the gains
// at `gains` throughout.
void Play(EqualizerFilter& filter, std::vector<std::int16_t>& samples, std::size_t frames, const Gains& gains)
{
    const auto channels = static_cast<std::size_t>(filter.Channels());
    for (std::size_t at = 0; at < samples.size(); at += frames * channels)
        filter.Process(samples.data() + at, std::min(frames, (samples.size() - at) / channels), gains);
}

double Rms(const std::vector<std::int16_t>& samples, std::size_t from, int channels = 2, int channel = 0)
{
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t i = from * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel);
         i < samples.size(); i += static_cast<std::size_t>(channels), ++count)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(count, 1)));
}

// What the filter at `gains` (from the start) does to a tone, in dB,
// measured on both channels after a second of settling.
std::pair<double, double> ToneChange(const Gains& gains, double hz, int rate = 44100)
{
    EqualizerFilter filter;
    filter.SetFormat(rate, 2);
    filter.Start(gains);
    const std::size_t frames = static_cast<std::size_t>(rate) * 2;
    const auto in = Sine(hz, 3000.0, frames, 2, rate);
    auto out = in;
    Play(filter, out, kBuffer, gains);
    const auto settled = static_cast<std::size_t>(rate);
    return {20.0 * std::log10(Rms(out, settled, 2, 0) / Rms(in, settled, 2, 0)),
            20.0 * std::log10(Rms(out, settled, 2, 1) / Rms(in, settled, 2, 1))};
}

TEST(EqualizerFilterTest, ABandShapesTonesAtItsCentreAndLeavesFarOnesAlone)
{
    struct Case {
        const char* name;
        Gains gains;
        double hz;
        double expectDb;
        double toleranceDb;
        int rate = 44100;
    };
    const auto centre = [](int band) { return EqualizerFilter::CentreHz(band); };
    const Case cases[] = {
        {"+12 dB at 29 Hz, at its centre", Band(0, 12), centre(0), 12.0, 0.2},
        {"+12 dB at 29 Hz, a tone at 880 Hz", Band(0, 12), 880.0, 0.0, 0.1},
        {"+12 dB at 947 Hz, at its centre", Band(5, 12), centre(5), 12.0, 0.2},
        {"+12 dB at 947 Hz, the station's 880 Hz tone", Band(5, 12), 880.0, 11.5, 0.5},
        {"+12 dB at 947 Hz, three octaves below", Band(5, 12), centre(5) / 8, 0.0, 0.3},
        {"+12 dB at 947 Hz, three octaves above", Band(5, 12), centre(5) * 8, 0.0, 0.3},
        {"-12 dB at 947 Hz, at its centre", Band(5, -12), centre(5), -12.0, 0.2},
        {"+12 dB at 15 kHz, at its centre", Band(9, 12), centre(9), 12.0, 0.3},
        {"+12 dB at 15 kHz, a tone at 880 Hz", Band(9, 12), 880.0, 0.0, 0.1},
        {"the preamp alone, -6 dB", Band(-1, 0, -6), 3000.0, -6.0, 0.05},
        {"the preamp with a band: +6 dB at 3.8 kHz, -6 dB before it", Band(7, 6, -6), centre(7), 0.0, 0.2},
        {"48 kHz: +12 dB at 947 Hz, at its centre", Band(5, 12), centre(5), 12.0, 0.2, 48000},
        {"8 kHz: +12 dB at 947 Hz still at its centre", Band(5, 12), centre(5), 12.0, 0.3, 8000},
        {"8 kHz: a band above half the rate passes all", Band(8, 12), 3000.0, 0.0, 0.05, 8000},
    };
    for (const auto& c : cases) {
        const auto [left, right] = ToneChange(c.gains, c.hz, c.rate);
        EXPECT_NEAR(left, c.expectDb, c.toleranceDb) << c.name;
        EXPECT_NEAR(right, c.expectDb, c.toleranceDb) << c.name << " (right)";
    }
}

TEST(EqualizerFilterTest, AtZeroDecibelsEverySampleStaysAsItWas)
{
    struct Case {
        const char* name;
        Gains before; // played first, then 0 dB everywhere
        int channels;
    };
    const Case cases[] = {
        {"never on, stereo", Gains{}, 2},
        {"never on, mono", Gains{}, 1},
        {"back from a curve in every band, once it has died away", Gains{-2, 4, 3, 1, 2, -1, -1, 2, 1, 3, 4},
         2},
        {"back from a deep cut at 29 Hz, the slowest to die away", Band(0, -12), 1},
    };
    for (const auto& c : cases) {
        EqualizerFilter filter;
        filter.SetFormat(44100, c.channels);
        auto warmUp = Noise(kBuffer * 4 * static_cast<std::size_t>(c.channels), 1);
        Play(filter, warmUp, kBuffer, c.before);
        // The ramp the element drives lands on 0 dB; a few buffers after it
        // the bands have stopped ringing.
        auto landing = Noise(kBuffer * 10 * static_cast<std::size_t>(c.channels), 2);
        Play(filter, landing, kBuffer, Gains{});
        EXPECT_TRUE(filter.Idle()) << c.name;
        const auto in = Noise(kBuffer * 3 * static_cast<std::size_t>(c.channels), 3, 32768);
        auto out = in;
        Play(filter, out, kBuffer, Gains{});
        EXPECT_EQ(out, in) << c.name;
    }
}

// The largest change of slope between neighbouring samples of a channel:
// a sine of amplitude A at w rad/sample has A w^2 at most; a click is far
// above it.
double LargestBend(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to)
{
    double largest = 0.0;
    for (std::size_t i = std::max<std::size_t>(from, 2); i < to; ++i) {
        const double bend = samples[2 * i] - 2.0 * samples[2 * (i - 1)] + samples[2 * (i - 2)];
        largest = std::max(largest, std::abs(bend));
    }
    return largest;
}

TEST(EqualizerFilterTest, AGainChangeWithinOneBufferGlidesWithoutAStep)
{
    struct Case {
        const char* name;
        Gains from;
        Gains to;
    };
    const Case cases[] = {
        {"its band from 0 to +12 dB", Gains{}, Band(5, 12)},
        {"its band from +12 to -12 dB", Band(5, 12), Band(5, -12)},
        {"the preamp from 0 to -12 dB", Gains{}, Band(-1, 0, -12)},
        {"the preamp from -12 to +12 dB with the band", Band(5, 3, -12), Band(5, 3, 12)},
        {"every band from 0 to +12 dB, more than the ramp ever asks", Gains{},
         Gains{0, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12}},
        // Every band at once moves by what EqualizerRamp allows a buffer.
        {"every band from 0 to +1 dB (out of passthrough)", Gains{}, Gains{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"every band from +9 to +12 dB", Gains{0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9},
         Gains{0, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12}},
        {"every band from -12 to -9 dB", Gains{0, -12, -12, -12, -12, -12, -12, -12, -12, -12, -12},
         Gains{0, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9}},
    };
    const double hz = EqualizerFilter::CentreHz(5);
    for (const auto& c : cases) {
        EqualizerFilter filter;
        filter.SetFormat(44100, 2);
        filter.Start(c.from);
        auto samples = Sine(hz, 2000.0, kBuffer * 20);
        const auto buffer = [&](std::size_t index, const Gains& gains) {
            filter.Process(samples.data() + index * kBuffer * 2, kBuffer, gains);
        };
        for (std::size_t i = 0; i < 10; ++i)
            buffer(i, c.from);
        buffer(10, c.to); // the whole change in one buffer
        for (std::size_t i = 11; i < 20; ++i)
            buffer(i, c.to);
        const double before = LargestBend(samples, 9 * kBuffer, 10 * kBuffer);
        const double during = LargestBend(samples, 10 * kBuffer, 11 * kBuffer);
        const double after = LargestBend(samples, 19 * kBuffer, 20 * kBuffer);
        ASSERT_GT(std::min(before, after), 0.0) << c.name;
        EXPECT_LT(during, 1.1 * std::max(before, after))
            << c.name << ": " << during << " while changing, " << before << " before, " << after << " after";
    }
}

TEST(EqualizerFilterTest, ResultsBeyondFullScaleClipAndNeverWrap)
{
    for (const int channels : {2, 1}) {
        EqualizerFilter filter;
        filter.SetFormat(44100, channels);
        const Gains loud = Band(5, 12, 12); // +24 dB at the tone
        filter.Start(loud);
        const auto in = Sine(EqualizerFilter::CentreHz(5), 32767.0, kBuffer * 8, channels);
        auto out = in;
        Play(filter, out, kBuffer, loud);
        int highest = 0, lowest = 0, flipped = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            highest = std::max<int>(highest, out[i]);
            lowest = std::min<int>(lowest, out[i]);
            // A wrapped sample lands on the other side of zero.
            flipped += (in[i] > 8000 && out[i] < 0) || (in[i] < -8000 && out[i] > 0) ? 1 : 0;
        }
        EXPECT_EQ(highest, 32767) << channels << " channels";
        EXPECT_EQ(lowest, -32768) << channels << " channels";
        EXPECT_EQ(flipped, 0) << channels << " channels";
    }
}

TEST(EqualizerFilterTest, HowTheAudioIsCutIntoBuffersChangesNoSample)
{
    struct Case {
        const char* name;
        Gains gains;
        int channels;
    };
    const Case cases[] = {
        {"every band, stereo", Gains{-3, 4, 3, 2, 2, 1, -1, 2, 3, 4, 5}, 2},
        {"every band, mono", Gains{-3, 4, 3, 2, 2, 1, -1, 2, 3, 4, 5}, 1},
        {"five bands (one without a partner)", Gains{0, 4, 0, 2, 0, 1, 0, 0, 3, 0, 5}, 2},
        {"four bands", Gains{0, 4, 0, 2, 0, 1, 0, 0, 3, 0, 0}, 2},
        {"one band", Band(2, 6), 2},
        {"the preamp alone", Band(-1, 0, -4), 1},
    };
    // Buffers of one frame, odd sizes, just under and over the engine's,
    // and one long one: the short ones play band after band, the long ones
    // a chunk per band at a time.
    const std::size_t cuts[] = {1, 7, 31, 33, 100, 2204, 2206, 44100};
    for (const auto& c : cases) {
        const auto in = Noise(kBuffer * 20 * static_cast<std::size_t>(c.channels), 4);
        std::vector<std::int16_t> reference;
        for (const std::size_t frames : cuts) {
            EqualizerFilter filter;
            filter.SetFormat(44100, c.channels);
            filter.Start(c.gains);
            auto out = in;
            Play(filter, out, frames, c.gains);
            if (reference.empty()) {
                reference = out;
                EXPECT_NE(out, in) << c.name;
            } else {
                EXPECT_EQ(out, reference) << c.name << ", buffers of " << frames << " frames";
            }
        }
    }
}

TEST(EqualizerFilterTest, ABandComingInFromZeroStartsWhereTheSoundWas)
{
    // The ramp brings a band in from passthrough 1 dB at a time; the first
    // buffer must not jump, whatever the audio was before.
    EqualizerFilter filter;
    filter.SetFormat(44100, 2);
    auto samples = Sine(EqualizerFilter::CentreHz(0), 6000.0, kBuffer * 12);
    for (std::size_t i = 0; i < 6; ++i)
        filter.Process(samples.data() + i * kBuffer * 2, kBuffer, Gains{});
    EXPECT_TRUE(filter.Idle());
    for (std::size_t i = 6; i < 12; ++i)
        filter.Process(samples.data() + i * kBuffer * 2, kBuffer,
                       Band(0, std::min(12.0, 1.0 + 3.0 * (i - 6))));
    const double before = LargestBend(samples, 5 * kBuffer, 6 * kBuffer);
    const double entering = LargestBend(samples, 6 * kBuffer, 7 * kBuffer);
    EXPECT_LT(entering, 1.1 * before + 1.0);
    EXPECT_FALSE(filter.Idle());
}

} // namespace
} // namespace korvo::test
