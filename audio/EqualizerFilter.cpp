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

// Both channels of a frame, one lane each; and two stages side by side,
// [stage k: left, right, stage k + 1: left, right]. GCC/Clang vector
// extensions: SSE2 or AVX registers on x86-64, plain code elsewhere.
using Lanes = double __attribute__((vector_size(16)));
using Pair = double __attribute__((vector_size(32)));

constexpr double kLowestHz = 20.0;
constexpr double kHighestHz = 20000.0;
// Frames between two designs of a moving band, between which its
// coefficients glide frame by frame, and the frames of a chunk (below).
constexpr std::size_t kStepFrames = 32;
// Added to what enters the bands: in silence their history settles at this
// instead of decaying through subnormal numbers, which the processor
// computes a hundred times slower. Far below the smallest sample step.
constexpr double kQuietFloor = 1e-20;
// A band back at 0 dB stops once its history changes no sample any more.
constexpr double kRingFloor = 1e-3;
// At most ten stages, so eleven rows of signal between them.
constexpr std::size_t kMaxRows = kEqualizerBandCount + 1;

double EdgeHz(int index)
{
    return kLowestHz * std::pow(kHighestHz / kLowestHz, index / static_cast<double>(kEqualizerBandCount));
}

double Linear(double db)
{
    return std::pow(10.0, db / 20.0);
}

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

// The samples with the preamp (moving by `gainStep` a frame) into every
// `stride`-th slot of `x`.
template <int Channels>
void Enter(const std::int16_t* samples, std::size_t frames, Lanes* x, std::size_t stride, double firstGain,
           double gainStep)
{
    Lanes gain = Lanes{firstGain, firstGain};
    const Lanes step = Lanes{gainStep, gainStep};
    const Lanes floor = Lanes{kQuietFloor, kQuietFloor};
    std::size_t i = 0;
#if defined(__SSE2__)
    if constexpr (Channels == 2) {
        // Two frames at a time: four samples widened at once.
        Lanes next = gain + step;
        const Lanes twoSteps = step + step;
        for (; i + 2 <= frames; i += 2) {
            const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + i * 2));
            const __m128i wide = _mm_srai_epi32(_mm_unpacklo_epi16(four, four), 16);
            x[i * stride] = static_cast<Lanes>(_mm_cvtepi32_pd(wide)) * gain + floor;
            x[(i + 1) * stride] = static_cast<Lanes>(_mm_cvtepi32_pd(_mm_srli_si128(wide, 8))) * next + floor;
            gain += twoSteps;
            next += twoSteps;
        }
    }
#endif
    for (; i < frames; ++i) {
        x[i * stride] = Load<Channels>(samples + i * Channels) * gain + floor;
        gain += step;
    }
}

template <int Channels>
void Leave(const Lanes* x, std::size_t stride, std::size_t frames, std::int16_t* samples)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    if constexpr (Channels == 2) {
        const __m128d low = _mm_set1_pd(-32768.0);
        const __m128d high = _mm_set1_pd(32767.0);
        for (; i + 2 <= frames; i += 2) {
            const __m128i first =
                _mm_cvtpd_epi32(_mm_min_pd(_mm_max_pd(static_cast<__m128d>(x[i * stride]), low), high));
            const __m128i second =
                _mm_cvtpd_epi32(_mm_min_pd(_mm_max_pd(static_cast<__m128d>(x[(i + 1) * stride]), low), high));
            const __m128i words = _mm_packs_epi32(_mm_unpacklo_epi64(first, second), _mm_setzero_si128());
            _mm_storel_epi64(reinterpret_cast<__m128i*>(samples + i * 2), words);
        }
    }
#endif
    for (; i < frames; ++i)
        Store<Channels>(samples + i * Channels, x[i * stride]);
}

// One stage of the kernel: transposed direct form II. A peaking filter's
// poles and zeros share their angle, so its first feedback coefficient
// equals b1: one product less.
template <typename V>
[[gnu::always_inline]] inline void Step(V& v, const V& b0, const V& b1, const V& b2, const V& a2, V& s1,
                                        V& s2)
{
    const V y = b0 * v + s1;
    s1 = b1 * (v - y) + s2;
    s2 = b2 * v - a2 * y;
    v = y;
}

// The plain kernel: a few stages together over a block, frame by frame,
// their history in registers. Within a frame each stage waits for the one
// before it; the processor overlaps the frames of a few stages.
struct Stage {
    Lanes b0, b1, b2, a2, s1, s2;
    Lanes d0, d1, d2, da2; // gliding: added to the coefficients before each frame
};
constexpr int kGroupStages = 5;

template <int Count, bool Glide> void RunStages(Lanes* x, std::size_t frames, Stage* stages)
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
            if constexpr (Glide) {
                b0[k] += stages[k].d0;
                b1[k] += stages[k].d1;
                b2[k] += stages[k].d2;
                a2[k] += stages[k].da2;
            }
            Step(v, b0[k], b1[k], b2[k], a2[k], s1[k], s2[k]);
        }
        x[i] = v;
    }
    for (int k = 0; k < Count; ++k) {
        stages[k].s1 = s1[k];
        stages[k].s2 = s2[k];
    }
}

template <bool Glide> void RunGroup(Lanes* x, std::size_t frames, Stage* stages, int count)
{
    switch (count) {
    case 1:
        return RunStages<1, Glide>(x, frames, stages);
    case 2:
        return RunStages<2, Glide>(x, frames, stages);
    case 3:
        return RunStages<3, Glide>(x, frames, stages);
    case 4:
        return RunStages<4, Glide>(x, frames, stages);
    default:
        return RunStages<kGroupStages, Glide>(x, frames, stages);
    }
}

// The skewed kernel, for long buffers: at each step stage s works on chunk
// t - s, so no stage waits for another within the step, and two stages
// share one vector. Row s of `in` holds what enters stage s (row 0: the
// fresh chunk); stage s writes what leaves it to row s + 1 of `out`, which
// is the next step's `in`. A frame's rows lie side by side, so a pair of
// stages reads its two inputs, and writes its two outputs, at once.
struct PairStage {
    alignas(32) double b0[4], b1[4], b2[4], a2[4], s1[4], s2[4];
    alignas(32) double d0[4], d1[4], d2[4], da2[4];
};

template <int Pairs, bool Glide>
[[gnu::always_inline]] inline void RunSkewed(const Lanes* in, Lanes* out, std::size_t frames,
                                             std::size_t rows, PairStage* pairs)
{
    Pair b0[Pairs], b1[Pairs], b2[Pairs], a2[Pairs], s1[Pairs], s2[Pairs];
    Pair d0[Pairs], d1[Pairs], d2[Pairs], da2[Pairs];
    for (int p = 0; p < Pairs; ++p) {
        if constexpr (Glide) {
            std::memcpy(&d0[p], pairs[p].d0, sizeof(Pair));
            std::memcpy(&d1[p], pairs[p].d1, sizeof(Pair));
            std::memcpy(&d2[p], pairs[p].d2, sizeof(Pair));
            std::memcpy(&da2[p], pairs[p].da2, sizeof(Pair));
        }
        std::memcpy(&b0[p], pairs[p].b0, sizeof(Pair));
        std::memcpy(&b1[p], pairs[p].b1, sizeof(Pair));
        std::memcpy(&b2[p], pairs[p].b2, sizeof(Pair));
        std::memcpy(&a2[p], pairs[p].a2, sizeof(Pair));
        std::memcpy(&s1[p], pairs[p].s1, sizeof(Pair));
        std::memcpy(&s2[p], pairs[p].s2, sizeof(Pair));
    }
    for (std::size_t i = 0; i < frames; ++i) {
        const Lanes* from = in + i * rows;
        Lanes* to = out + i * rows;
        for (int p = 0; p < Pairs; ++p) {
            Pair v;
            std::memcpy(&v, from + 2 * p, sizeof v);
            if constexpr (Glide) {
                b0[p] += d0[p];
                b1[p] += d1[p];
                b2[p] += d2[p];
                a2[p] += da2[p];
            }
            Step(v, b0[p], b1[p], b2[p], a2[p], s1[p], s2[p]);
            std::memcpy(to + 2 * p + 1, &v, sizeof v);
        }
    }
    for (int p = 0; p < Pairs; ++p) {
        std::memcpy(pairs[p].s1, &s1[p], sizeof(Pair));
        std::memcpy(pairs[p].s2, &s2[p], sizeof(Pair));
    }
}

template <int Pairs, bool Glide>
void RunSkewedPlain(const Lanes* in, Lanes* out, std::size_t frames, std::size_t rows, PairStage* pairs)
{
    RunSkewed<Pairs, Glide>(in, out, frames, rows, pairs);
}

#if defined(__x86_64__) || defined(__i386__)
// The same on processors with AVX: a pair of stages per register.
template <int Pairs, bool Glide>
__attribute__((target("avx"))) void RunSkewedWide(const Lanes* in, Lanes* out, std::size_t frames,
                                                  std::size_t rows, PairStage* pairs)
{
    RunSkewed<Pairs, Glide>(in, out, frames, rows, pairs);
}

bool HasAvx()
{
    static const bool has = __builtin_cpu_supports("avx");
    return has;
}
#endif

using SkewedKernel = void (*)(const Lanes*, Lanes*, std::size_t, std::size_t, PairStage*);

template <int Pairs, bool Glide> SkewedKernel SkewedFor()
{
#if defined(__x86_64__) || defined(__i386__)
    if (HasAvx())
        return RunSkewedWide<Pairs, Glide>;
#endif
    return RunSkewedPlain<Pairs, Glide>;
}

template <bool Glide> SkewedKernel SkewedKernelFor(int pairs)
{
    switch (pairs) {
    case 1:
        return SkewedFor<1, Glide>();
    case 2:
        return SkewedFor<2, Glide>();
    case 3:
        return SkewedFor<3, Glide>();
    case 4:
        return SkewedFor<4, Glide>();
    default:
        return SkewedFor<5, Glide>();
    }
}

// The preamp and the stages on a block, in chunks of a scratch of 4 KiB.
template <int Channels, bool Glide>
void RunPlain(std::int16_t* samples, std::size_t frames, Stage* stages, int count, double firstGain,
              double gainStep)
{
    constexpr std::size_t kChunkFrames = 256;
    Lanes x[kChunkFrames];
    for (std::size_t start = 0; start < frames; start += kChunkFrames) {
        const std::size_t n = std::min(kChunkFrames, frames - start);
        std::int16_t* chunk = samples + start * Channels;
        Enter<Channels>(chunk, n, x, 1, firstGain + gainStep * static_cast<double>(start), gainStep);
        for (int k = 0; k < count; k += kGroupStages)
            RunGroup<Glide>(x, n, stages + k, std::min(kGroupStages, count - k));
        Leave<Channels>(x, 1, n, chunk);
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
        band.now = band.next = Design(band, db);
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
EqualizerFilter::Coefficients EqualizerFilter::Design(const Band& band, double db)
{
    const double a = std::pow(10.0, db / 40.0);
    const double norm = 1.0 / (1.0 + band.alpha / a);
    Coefficients c;
    c.b1 = -2.0 * band.cosine * norm;
    c.a2 = (1.0 - band.alpha / a) * norm;
    c.b0 = db == 0.0 ? 1.0 : (1.0 + band.alpha * a) * norm;
    c.b2 = db == 0.0 ? c.a2 : (1.0 - band.alpha * a) * norm;
    return c;
}

void EqualizerFilter::Aim(Band& band, double db, std::size_t frames)
{
    band.next = Design(band, db);
    const double n = static_cast<double>(frames);
    band.delta = {(band.next.b0 - band.now.b0) / n, (band.next.b1 - band.now.b1) / n,
                  (band.next.b2 - band.now.b2) / n, (band.next.a2 - band.now.a2) / n};
}

void EqualizerFilter::Land(Band& band)
{
    band.now = band.next;
    band.delta = {0.0, 0.0, 0.0, 0.0};
}

double EqualizerFilter::GainAt(const Gains& from, const Gains& to, std::size_t value, std::size_t end,
                               std::size_t frames)
{
    // The end of the buffer lands on the target exactly.
    return end == frames ? to[value]
                         : from[value] + (to[value] - from[value]) * static_cast<double>(end) /
                                             static_cast<double>(frames);
}

void EqualizerFilter::Process(std::int16_t* samples, std::size_t frames, const Gains& gains)
{
    if (frames == 0 || (Idle() && gains == current_))
        return; // nothing to do: the audio passes unchanged
    const Gains from = current_;
    bool moving = false;
    int running = 0;
    for (int i = 0; i < kEqualizerBandCount; ++i) {
        Band& band = bands_[static_cast<std::size_t>(i)];
        const auto at = static_cast<std::size_t>(i) + 1;
        band.moving = band.audible && gains[at] != from[at];
        moving = moving || band.moving;
        if (band.audible && gains[at] != 0.0 && !band.running) {
            // In from 0 dB, where its history is empty.
            band.s1 = {};
            band.s2 = {};
            band.running = true;
        }
        running += band.running ? 1 : 0;
    }
    Ramp ramp{from, gains, frames, Linear(from[0]),
              (Linear(gains[0]) - Linear(from[0])) / static_cast<double>(frames)};

    // A short first block, so that the rest falls into whole steps.
    std::size_t done = 0;
    const auto playPlain = [&](std::size_t count) {
        if (moving)
            AimAll(ramp, done + count, count);
        PlayPlain(samples + done * static_cast<std::size_t>(channels_), count, ramp.PreampAt(done),
                  ramp.preampStep, moving);
        done += count;
    };
    if (const std::size_t head = frames % kStepFrames; head > 0)
        playPlain(head);
    const std::size_t chunks = (frames - done) / kStepFrames;
    if (running >= 3 && chunks >= 2 * static_cast<std::size_t>(running))
        PlaySkewed(samples, done, chunks, ramp);
    else if (!moving)
        playPlain(frames - done);
    else
        while (done < frames)
            playPlain(kStepFrames);
    current_ = gains;
    RetireQuietBands();
}

void EqualizerFilter::AimAll(const Ramp& ramp, std::size_t end, std::size_t frames)
{
    for (int i = 0; i < kEqualizerBandCount; ++i) {
        Band& band = bands_[static_cast<std::size_t>(i)];
        if (band.running && band.moving)
            Aim(band, GainAt(ramp.from, ramp.to, static_cast<std::size_t>(i) + 1, end, ramp.frames), frames);
    }
}

void EqualizerFilter::PlayPlain(std::int16_t* samples, std::size_t frames, double firstGain, double gainStep,
                                bool glide)
{
    Stage stages[kEqualizerBandCount];
    int count = 0;
    for (const Band& band : bands_) {
        if (!band.running)
            continue;
        Stage& s = stages[count++];
        s.b0 = Lanes{band.now.b0, band.now.b0};
        s.b1 = Lanes{band.now.b1, band.now.b1};
        s.b2 = Lanes{band.now.b2, band.now.b2};
        s.a2 = Lanes{band.now.a2, band.now.a2};
        s.d0 = Lanes{band.delta.b0, band.delta.b0};
        s.d1 = Lanes{band.delta.b1, band.delta.b1};
        s.d2 = Lanes{band.delta.b2, band.delta.b2};
        s.da2 = Lanes{band.delta.a2, band.delta.a2};
        s.s1 = Lanes{band.s1[0], band.s1[1]};
        s.s2 = Lanes{band.s2[0], band.s2[1]};
    }
    const auto run = channels_ == 1 ? (glide ? RunPlain<1, true> : RunPlain<1, false>)
                                    : (glide ? RunPlain<2, true> : RunPlain<2, false>);
    run(samples, frames, stages, count, firstGain, gainStep);
    int k = 0;
    for (Band& band : bands_) {
        if (!band.running)
            continue;
        const Stage& s = stages[k++];
        band.s1 = {s.s1[0], s.s1[1]};
        band.s2 = {s.s2[0], s.s2[1]};
        if (band.moving)
            Land(band);
    }
}

namespace {

// A band's coefficients and their glide into its half of a pair.
void PutStage(PairStage& pair, int half, const EqualizerFilter::Band& band)
{
    for (int lane = 2 * half; lane < 2 * half + 2; ++lane) {
        pair.b0[lane] = band.now.b0;
        pair.b1[lane] = band.now.b1;
        pair.b2[lane] = band.now.b2;
        pair.a2[lane] = band.now.a2;
        pair.d0[lane] = band.delta.b0;
        pair.d1[lane] = band.delta.b1;
        pair.d2[lane] = band.delta.b2;
        pair.da2[lane] = band.delta.a2;
    }
}

} // namespace

// Chunk c goes in at step c and comes out of the last stage at step
// c + stages - 1; a stage outside its chunks at a step, but in a pair with
// one at work, computes what the rows hold and has its history put back.
void EqualizerFilter::PlaySkewed(std::int16_t* samples, std::size_t first, std::size_t chunks,
                                 const Ramp& ramp)
{
    std::array<int, kEqualizerBandCount> order{};
    int count = 0;
    for (int i = 0; i < kEqualizerBandCount; ++i)
        if (bands_[static_cast<std::size_t>(i)].running)
            order[static_cast<std::size_t>(count++)] = i;
    const int pairCount = (count + 1) / 2;
    const int stages = 2 * pairCount; // an odd one out is followed by a stage that passes all
    const std::size_t rows = static_cast<std::size_t>(stages) + 1;
    PairStage pairs[kEqualizerBandCount / 2] = {};
    for (int s = 0; s < stages; ++s) {
        PairStage& pair = pairs[s / 2];
        if (s < count) {
            const Band& band = bands_[static_cast<std::size_t>(order[static_cast<std::size_t>(s)])];
            PutStage(pair, s % 2, band);
            for (std::size_t lane = 0; lane < 2; ++lane) {
                pair.s1[2 * (s % 2) + lane] = band.s1[lane];
                pair.s2[2 * (s % 2) + lane] = band.s2[lane];
            }
        } else {
            pair.b0[2] = pair.b0[3] = 1.0; // the rest stays 0: y = x, no history
        }
    }
    scratch_.resize(2 * kStepFrames * kMaxRows * 2);
    Lanes* buffers[2] = {reinterpret_cast<Lanes*>(scratch_.data()),
                         reinterpret_cast<Lanes*>(scratch_.data()) + kStepFrames * kMaxRows};
    bool moving = false;
    for (int s = 0; s < count; ++s)
        moving = moving || bands_[static_cast<std::size_t>(order[static_cast<std::size_t>(s)])].moving;
    const std::size_t channels = static_cast<std::size_t>(channels_);
    const auto frameOf = [&](std::size_t chunk) { return first + chunk * kStepFrames; };

    const std::size_t steps = chunks + static_cast<std::size_t>(stages) - 1;
    for (std::size_t t = 0; t < steps; ++t) {
        Lanes* in = buffers[t % 2];
        Lanes* out = buffers[(t + 1) % 2];
        if (t < chunks) {
            if (channels == 1)
                Enter<1>(samples + frameOf(t), kStepFrames, in, rows, ramp.PreampAt(frameOf(t)),
                         ramp.preampStep);
            else
                Enter<2>(samples + frameOf(t) * 2, kStepFrames, in, rows, ramp.PreampAt(frameOf(t)),
                         ramp.preampStep);
        }
        double kept[kEqualizerBandCount][4];
        for (int s = 0; s < count; ++s) {
            const std::size_t chunk = t - static_cast<std::size_t>(s); // wraps when s > t
            PairStage& pair = pairs[s / 2];
            const int lane = 2 * (s % 2);
            if (t >= static_cast<std::size_t>(s) && chunk < chunks) {
                Band& band = bands_[static_cast<std::size_t>(order[static_cast<std::size_t>(s)])];
                if (band.moving) {
                    Aim(band,
                        GainAt(ramp.from, ramp.to,
                               static_cast<std::size_t>(order[static_cast<std::size_t>(s)]) + 1,
                               frameOf(chunk + 1), ramp.frames),
                        kStepFrames);
                    PutStage(pair, s % 2, band);
                    Land(band); // where the kernel leaves it
                }
                continue;
            }
            // Outside its chunks: still, its history put back after.
            for (int l = lane; l < lane + 2; ++l)
                pair.d0[l] = pair.d1[l] = pair.d2[l] = pair.da2[l] = 0.0;
            kept[s][0] = pair.s1[lane];
            kept[s][1] = pair.s1[lane + 1];
            kept[s][2] = pair.s2[lane];
            kept[s][3] = pair.s2[lane + 1];
        }
        // Only the pairs with a stage at work: at the first and last steps
        // the others would compute for nothing.
        const std::size_t firstStage = t >= chunks ? t - chunks + 1 : 0;
        const std::size_t lastStage = std::min(t, static_cast<std::size_t>(stages) - 1);
        const std::size_t firstPair = firstStage / 2;
        const int working = static_cast<int>(lastStage / 2 - firstPair) + 1;
        const SkewedKernel kernel = moving ? SkewedKernelFor<true>(working) : SkewedKernelFor<false>(working);
        kernel(in + 2 * firstPair, out + 2 * firstPair, kStepFrames, rows, pairs + firstPair);
        for (int s = 0; s < count; ++s) {
            const std::size_t chunk = t - static_cast<std::size_t>(s);
            if (t >= static_cast<std::size_t>(s) && chunk < chunks)
                continue;
            PairStage& pair = pairs[s / 2];
            const int lane = 2 * (s % 2);
            pair.s1[lane] = kept[s][0];
            pair.s1[lane + 1] = kept[s][1];
            pair.s2[lane] = kept[s][2];
            pair.s2[lane + 1] = kept[s][3];
        }
        if (t + 1 >= static_cast<std::size_t>(stages)) {
            const std::size_t chunk = t + 1 - static_cast<std::size_t>(stages);
            if (channels == 1)
                Leave<1>(out + stages, rows, kStepFrames, samples + frameOf(chunk));
            else
                Leave<2>(out + stages, rows, kStepFrames, samples + frameOf(chunk) * 2);
        }
    }
    for (int s = 0; s < count; ++s) {
        Band& band = bands_[static_cast<std::size_t>(order[static_cast<std::size_t>(s)])];
        const PairStage& pair = pairs[s / 2];
        const int lane = 2 * (s % 2);
        band.s1 = {pair.s1[lane], pair.s1[lane + 1]};
        band.s2 = {pair.s2[lane], pair.s2[lane + 1]};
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
