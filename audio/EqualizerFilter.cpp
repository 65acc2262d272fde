#include "audio/EqualizerFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvo {

namespace {

// Both channels of a frame, one lane each (GCC/Clang vector extension: SSE2
// registers on x86-64, plain code elsewhere).
using Lanes = double __attribute__((vector_size(16)));

constexpr double kLowestHz = 20.0;
constexpr double kHighestHz = 20000.0;
// Frames between two designs of a moving band: short enough that the
// steps of a 3 dB change are far below what is heard (about 0.05 dB).
constexpr std::size_t kStepFrames = 32;
// Added to what enters the bands: in silence their history settles at this
// instead of decaying through subnormal numbers, which the processor
// computes a hundred times slower. Far below the smallest sample step.
constexpr double kQuietFloor = 1e-20;
// A band back at 0 dB stops once its history changes no sample any more.
constexpr double kRingFloor = 1e-3;

double EdgeHz(int index)
{
    return kLowestHz * std::pow(kHighestHz / kLowestHz, index / static_cast<double>(kEqualizerBandCount));
}

double Linear(double db)
{
    return std::pow(10.0, db / 20.0);
}

// One band as the kernel uses it: every coefficient in both lanes.
struct Stage {
    Lanes b0, b1, b2, a2, s1, s2;
};

template <int Channels> Lanes Load(const std::int16_t* frame)
{
    if constexpr (Channels == 2)
        return Lanes{static_cast<double>(frame[0]), static_cast<double>(frame[1])};
    else
        return Lanes{static_cast<double>(frame[0]), 0.0};
}

// Rounded to the nearest sample, beyond full scale held at it.
template <int Channels> void Store(std::int16_t* frame, Lanes value)
{
#if defined(__SSE2__)
    const __m128d held =
        _mm_min_pd(_mm_max_pd(static_cast<__m128d>(value), _mm_set1_pd(-32768.0)), _mm_set1_pd(32767.0));
    const __m128i words = _mm_packs_epi32(_mm_cvtpd_epi32(held), _mm_setzero_si128());
    if constexpr (Channels == 2) {
        const std::int32_t pair = _mm_cvtsi128_si32(words);
        std::memcpy(frame, &pair, sizeof pair);
    } else {
        frame[0] = static_cast<std::int16_t>(_mm_extract_epi16(words, 0));
    }
#else
    for (int channel = 0; channel < Channels; ++channel)
        frame[channel] = static_cast<std::int16_t>(std::lrint(std::clamp(value[channel], -32768.0, 32767.0)));
#endif
}

// Frames the kernel takes at once, in a scratch block of 4 KiB.
constexpr std::size_t kChunkFrames = 256;
// Stages run together over a chunk, their history in registers: within a
// frame each waits for the one before it, but each depends on its own
// history only, so the processor overlaps the frames of a few stages
// (a longer row would outgrow the registers and what it can overlap).
constexpr int kGroupStages = 5;

template <int Channels> void Enter(const std::int16_t* samples, std::size_t frames, Lanes* x, double firstGain, double gainStep)
{
    Lanes gain = Lanes{firstGain, firstGain};
    const Lanes step = Lanes{gainStep, gainStep};
    const Lanes floor = Lanes{kQuietFloor, kQuietFloor};
    for (std::size_t i = 0; i < frames; ++i) {
        x[i] = Load<Channels>(samples + i * Channels) * gain + floor;
        gain += step;
    }
}

template <int Channels> void Leave(const Lanes* x, std::size_t frames, std::int16_t* samples)
{
    for (std::size_t i = 0; i < frames; ++i)
        Store<Channels>(samples + i * Channels, x[i]);
}

template <int Count> void RunStages(Lanes* x, std::size_t frames, Stage* stages)
{
    Lanes b0[Count], b1[Count], b2[Count], a2[Count], s1[Count], s2[Count];
    for (int k = 0; k < Count; ++k) {
        b0[k] = stages[k].b0;
        b1[k] = stages[k].b1;
        b2[k] = stages[k].b2;
        a2[k] = stages[k].a2;
        s1[k] = stages[k].s1;
        s2[k] = stages[k].s2;
    }
    for (std::size_t i = 0; i < frames; ++i) {
        Lanes v = x[i];
        for (int k = 0; k < Count; ++k) {
            // A peaking filter's poles and zeros share their angle: its
            // first feedback coefficient equals b1, one product less.
            const Lanes y = b0[k] * v + s1[k];
            s1[k] = b1[k] * (v - y) + s2[k];
            s2[k] = b2[k] * v - a2[k] * y;
            v = y;
        }
        x[i] = v;
    }
    for (int k = 0; k < Count; ++k) {
        stages[k].s1 = s1[k];
        stages[k].s2 = s2[k];
    }
}

void RunGroup(Lanes* x, std::size_t frames, Stage* stages, int count)
{
    switch (count) {
    case 1:
        return RunStages<1>(x, frames, stages);
    case 2:
        return RunStages<2>(x, frames, stages);
    case 3:
        return RunStages<3>(x, frames, stages);
    case 4:
        return RunStages<4>(x, frames, stages);
    default:
        return RunStages<kGroupStages>(x, frames, stages);
    }
}

// The preamp, then the stages, a chunk at a time.
template <int Channels>
void Run(std::int16_t* samples, std::size_t frames, Stage* stages, int count, double firstGain, double gainStep)
{
    Lanes x[kChunkFrames];
    for (std::size_t start = 0; start < frames; start += kChunkFrames) {
        const std::size_t n = std::min(kChunkFrames, frames - start);
        std::int16_t* chunk = samples + start * Channels;
        Enter<Channels>(chunk, n, x, firstGain + gainStep * static_cast<double>(start), gainStep);
        for (int k = 0; k < count; k += kGroupStages)
            RunGroup(x, n, stages + k, std::min(kGroupStages, count - k));
        Leave<Channels>(x, n, chunk);
    }
}

} // namespace

double EqualizerFilter::CentreHz(int band)
{
    return (EdgeHz(band) + EdgeHz(band + 1)) / 2.0;
}

double EqualizerFilter::WidthHz(int band)
{
    return EdgeHz(band + 1) - EdgeHz(band);
}

void EqualizerFilter::SetFormat(int rate, int channels)
{
    rate_ = std::max(rate, 1);
    channels_ = channels == 1 ? 1 : 2;
    for (int i = 0; i < kEqualizerBandCount; ++i) {
        Band& band = bands_[static_cast<std::size_t>(i)];
        band = Band{};
        const double centre = CentreHz(i);
        band.audible = centre < rate_ / 2.0;
        if (!band.audible)
            continue;
        // The bandwidth term of a filter whose edges lie the band's width
        // apart, held below the quarter turn where it would not exist.
        const double width = std::min(WidthHz(i), 0.45 * rate_);
        band.cosine = std::cos(2.0 * std::numbers::pi * centre / rate_);
        band.alpha = std::tan(std::numbers::pi * width / rate_);
        const double db = current_[static_cast<std::size_t>(i) + 1];
        band.running = db != 0.0;
        Design(band, db);
    }
}

void EqualizerFilter::Start(const Gains& gains)
{
    current_ = gains;
    SetFormat(rate_, channels_);
}

// A peaking filter: `db` at the centre, half of it (in decibels) near the
// edges, 0 dB far away. At 0 dB its numerator equals its denominator
// exactly, so it passes the audio bit for bit.
void EqualizerFilter::Design(Band& band, double db) const
{
    const double a = std::pow(10.0, db / 40.0);
    const double norm = 1.0 / (1.0 + band.alpha / a);
    band.b0 = (1.0 + band.alpha * a) * norm;
    band.b1 = -2.0 * band.cosine * norm;
    band.b2 = (1.0 - band.alpha * a) * norm;
    band.a2 = (1.0 - band.alpha / a) * norm;
    if (db == 0.0) {
        band.b0 = 1.0;
        band.b2 = band.a2;
    }
}

void EqualizerFilter::Process(std::int16_t* samples, std::size_t frames, const Gains& gains)
{
    if (frames == 0 || (Idle() && gains == current_))
        return; // nothing to do: the audio passes unchanged
    const Gains from = current_;
    bool moving = false;
    for (int i = 0; i < kEqualizerBandCount; ++i) {
        Band& band = bands_[static_cast<std::size_t>(i)];
        const double to = gains[static_cast<std::size_t>(i) + 1];
        if (!band.audible)
            continue;
        if (to != 0.0 && !band.running) {
            // In from 0 dB, where its history is empty.
            band.s1 = {};
            band.s2 = {};
            band.running = true;
        }
        moving = moving || to != from[static_cast<std::size_t>(i) + 1];
    }
    const double firstGain = Linear(from[0]);
    const double lastGain = Linear(gains[0]);
    const double perFrame = (lastGain - firstGain) / static_cast<double>(frames);
    const std::size_t blockFrames = moving ? kStepFrames : frames;
    for (std::size_t start = 0; start < frames; start += blockFrames) {
        const std::size_t count = std::min(blockFrames, frames - start);
        if (moving) {
            const double t = static_cast<double>(start + count) / static_cast<double>(frames);
            for (int i = 0; i < kEqualizerBandCount; ++i) {
                const auto at = static_cast<std::size_t>(i) + 1;
                Band& band = bands_[static_cast<std::size_t>(i)];
                if (band.running && from[at] != gains[at])
                    Design(band, count == frames - start ? gains[at] : from[at] + (gains[at] - from[at]) * t);
            }
        }
        PlayBlock(samples + start * static_cast<std::size_t>(channels_), count,
                  firstGain + perFrame * static_cast<double>(start + 1), perFrame);
    }
    current_ = gains;
    RetireQuietBands();
}

void EqualizerFilter::PlayBlock(std::int16_t* samples, std::size_t frames, double firstGain, double gainStep)
{
    Stage stages[kEqualizerBandCount];
    int count = 0;
    for (const Band& band : bands_) {
        if (!band.running)
            continue;
        Stage& s = stages[count++];
        s.b0 = Lanes{band.b0, band.b0};
        s.b1 = Lanes{band.b1, band.b1};
        s.b2 = Lanes{band.b2, band.b2};
        s.a2 = Lanes{band.a2, band.a2};
        s.s1 = Lanes{band.s1[0], band.s1[1]};
        s.s2 = Lanes{band.s2[0], band.s2[1]};
    }
    if (channels_ == 1)
        Run<1>(samples, frames, stages, count, firstGain, gainStep);
    else
        Run<2>(samples, frames, stages, count, firstGain, gainStep);
    int k = 0;
    for (Band& band : bands_) {
        if (!band.running)
            continue;
        const Stage& s = stages[k++];
        band.s1 = {s.s1[0], s.s1[1]};
        band.s2 = {s.s2[0], s.s2[1]};
    }
}

void EqualizerFilter::RetireQuietBands()
{
    for (int i = 0; i < kEqualizerBandCount; ++i) {
        Band& band = bands_[static_cast<std::size_t>(i)];
        if (!band.running || current_[static_cast<std::size_t>(i) + 1] != 0.0)
            continue;
        double ring = 0.0;
        for (std::size_t lane = 0; lane < 2; ++lane)
            ring = std::max({ring, std::abs(band.s1[lane]), std::abs(band.s2[lane])});
        if (ring < kRingFloor) {
            band.running = false;
            band.s1 = {};
            band.s2 = {};
        }
    }
}

bool EqualizerFilter::Idle() const
{
    return std::all_of(current_.begin(), current_.end(), [](double db) { return db == 0.0; }) &&
           std::none_of(bands_.begin(), bands_.end(), [](const Band& band) { return band.running; });
}

} // namespace korvo
