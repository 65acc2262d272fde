#pragma once

#include "audio/EqualizerRamp.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvo {

// The listening equaliser's sound: a preamp and ten peaking filters in a
// row on interleaved 16-bit audio of one or two channels, in place. Each
// band covers a tenth of 20 Hz to 20 kHz on a logarithmic scale, the bands
// the faders have always shaped (centres of 29 Hz to 15 kHz, labelled 31 Hz
// to 16 kHz). It computes in double precision with both channels of a frame
// in one vector, so the lowest band adds no audible noise and two channels
// cost what one does; bands at 0 dB are not computed at all.
//
// Gains move, never jump: Process() takes the gains for the end of the
// buffer and moves from those of the previous buffer across it, frame by
// frame (the bands through designs every few frames, gliding in between),
// so even a large change has no edge in it. A band that comes in from 0 dB
// starts as a filter that passed the audio unchanged would be (an empty
// history, in this form), and one that goes back to 0 dB keeps running
// until what it still rings with has died away. The audio may then pass by
// without it (Idle()) and come back at any time.
//
// Long buffers take a faster path (bands skewed by a chunk each, two to a
// vector) that gives the same samples as the plain one.
class EqualizerFilter {
public:
    // The preamp (index 0) and the ten bands, in decibels.
    using Gains = EqualizerRamp::Values;

    // Where a band peaks and how wide it is (between its edges), in hertz.
    static double CentreHz(int band);
    static double WidthHz(int band);

    // A new format: the history starts silent, the gains stay. Rates from
    // 1 Hz, one or two channels (others are taken as two); a band whose
    // centre lies at or above half the rate leaves its part unchanged.
    void SetFormat(int rate, int channels);
    int Rate() const { return rate_; }
    // Starts at `gains` at once, the history silent (before any audio).
    void Start(const Gains& gains);
    int Channels() const { return channels_; }

    // Plays `frames` frames, the gains arriving at `gains` by the last one.
    // Results beyond full scale are held there.
    void Process(std::int16_t* samples, std::size_t frames, const Gains& gains);
    // The gains the last frame was played with.
    const Gains& Current() const { return current_; }
    // Every gain at 0 dB and no band still ringing: the audio may pass by
    // the filter untouched.
    bool Idle() const;

    // A band's filter (transposed direct form II, normalised; its first
    // feedback coefficient equals b1).
    struct Coefficients {
        double b0 = 1, b1 = 0, b2 = 0, a2 = 0;
    };
    // One band: its filter where the last frame left it, where the block
    // being played takes it, and its history, lane per channel.
    struct Band {
        Coefficients now;
        Coefficients next;
        Coefficients delta{0, 0, 0, 0}; // per frame, from now to next
        std::array<double, 2> s1{};
        std::array<double, 2> s2{};
        // From the rate: the pole angle's cosine and the bandwidth term.
        double cosine = 1;
        double alpha = 0;
        bool audible = false; // its centre lies below half the rate
        bool running = false; // computed, also at 0 dB while it rings
        bool moving = false;  // its gain changes in this buffer
    };

private:
    // One buffer's move from the gains before it to those after it.
    struct Ramp {
        Gains from;
        Gains to;
        std::size_t frames;
        double preamp;     // the linear gain before the buffer
        double preampStep; // its change per frame
        double PreampAt(std::size_t frame) const
        {
            return preamp + preampStep * static_cast<double>(frame + 1);
        }
    };
    // Value `value` of the move where frame `end` starts (the target at the
    // buffer's end).
    static double GainAt(const Gains& from, const Gains& to, std::size_t value, std::size_t end,
                         std::size_t frames);
    static Coefficients Design(const Band& band, double db);
    // Sets the band gliding to `db` over the next `frames` frames; Land()
    // puts it there once they are played.
    static void Aim(Band& band, double db, std::size_t frames);
    static void Land(Band& band);
    void AimAll(const Ramp& ramp, std::size_t end, std::size_t frames);
    void PlayPlain(std::int16_t* samples, std::size_t frames, double firstGain, double gainStep, bool glide);
    void PlaySkewed(std::int16_t* samples, std::size_t first, std::size_t chunks, const Ramp& ramp);
    void RetireQuietBands();

    int rate_ = 44100;
    int channels_ = 2;
    Gains current_{};
    std::array<Band, kEqualizerBandCount> bands_{};
    // Two blocks of rows for the skewed kernel, made on first use.
    std::vector<double> scratch_;
};

} // namespace korvo
