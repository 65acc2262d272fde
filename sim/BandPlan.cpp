/*
 * Answers which simulated station is heard at a frequency and where a seek would stop, by scanning
 * a list that the constructor sorts by frequency.
 */
#include "sim/BandPlan.h"

#include <algorithm>
#include <cstdlib>

namespace korvo::sim {

const BandPlan& BandPlan::Default()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const BandPlan plan({
        {true, 88100, 80, 440.0, "Sim Classic"},
        {true, 91500, 25, 523.0, "Sim Weak"},
        {true, 94300, 60, 587.0, "Sim Talk"},
        {true, 98700, 90, 660.0, "Sim Home"},
        {true, 99500, 45, 698.0, "Sim Faint"},
        {true, 101100, 85, 784.0, "Sim Pop"},
        {true, 103900, 55, 880.0, "Sim Jazz"},
        {true, 107900, 75, 988.0, "Sim Edge"},
        {false, 540, 70, 330.0, "Sim AM 540"},
        {false, 810, 35, 370.0, "Sim AM 810"},
        {false, 1000, 90, 392.0, "Sim AM 1000"},
        {false, 1290, 50, 415.0, "Sim AM 1290"},
        {false, 1700, 75, 494.0, "Sim AM 1700"},
    });
    return plan;
}

BandPlan::BandPlan(std::vector<SimStation> stations) : stations_(std::move(stations))
{
    // With this order, StationAt picks the lower station where two reception windows overlap.
    std::sort(stations_.begin(), stations_.end(),
              [](const SimStation& a, const SimStation& b) { return a.kHz < b.kHz; });
}

std::optional<SimStation> BandPlan::StationAt(bool fm, int kHz) const
{
    // The limits are inclusive: FM 98750 still hears the station at 98700, while 98751 is noise.
    const int window = fm ? 50 : 4;
    for (const auto& s : stations_)
        if (s.fm == fm && std::abs(s.kHz - kHz) <= window)
            return s;
    return std::nullopt;
}

std::optional<SimStation> BandPlan::NextStation(bool fm, int fromKHz, bool up, int minStrength) const
{
    std::optional<SimStation> best;
    for (const auto& s : stations_) {
        if (s.fm != fm || s.strength < minStrength)
            continue;
        // The strict comparison lets a seek leave the station it starts on. Going up from 98700
        // with a minimum of 50 skips 99500 (strength 45) and ends at 101100.
        if (up && s.kHz > fromKHz && (!best || s.kHz < best->kHz))
            best = s;
        if (!up && s.kHz < fromKHz && (!best || s.kHz > best->kHz))
            best = s;
    }
    return best;
}

int BandPlan::MinStrengthForThresholdCode(int code)
{
    // Higher bits are ignored, so 6 acts as 2. The codes do not rise with strength: 2 asks for
    // less than 1.
    switch (code & 3) {
    case 2:
        return 30; // threshold 1: the most sensitive setting in use
    case 1:
        return 50; // threshold 2
    case 3:
        return 70; // threshold 3: strong stations only
    default:
        return 10; // code 0: nearly anything stops the seek
    }
}

} // namespace korvo::sim
