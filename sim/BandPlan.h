#pragma once

#include <optional>
#include <vector>

namespace korvo::sim {

// One station the simulated receiver can pick up. Its programme is a tone
// of `toneHz`, so a test can tell which station it hears.
struct SimStation {
    bool fm;       // FM (band 0) or the AM-type bands
    int kHz;       // where it sits
    int strength;  // 0..100, compared against the seek threshold
    double toneHz; // the station's signature tone
    const char* name;
};

// The fixed band plan of the simulated receiver.
class BandPlan {
public:
    static const BandPlan& Default();
    explicit BandPlan(std::vector<SimStation> stations);

    const std::vector<SimStation>& stations() const { return stations_; }

    // The station heard at `kHz` in the FM or AM-type bands: FM within
    // ±50 kHz, AM within ±4 kHz. None between stations (noise).
    std::optional<SimStation> StationAt(bool fm, int kHz) const;

    // The first station strictly above (up) or below `fromKHz` whose strength
    // passes `minStrength`, or none when the band edge is reached first.
    std::optional<SimStation> NextStation(bool fm, int fromKHz, bool up, int minStrength) const;

    // Minimum strength a station needs to stop a seek for the tune command's
    // two-bit threshold code (bits 1-0 of byte 2).
    static int MinStrengthForThresholdCode(int code);

private:
    std::vector<SimStation> stations_;
};

} // namespace korvo::sim
