#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace korvo {

// A status report from the receiver, taken apart.
struct StatusReport {
    std::uint16_t tuningWord = 0; // byte 3 * 256 + byte 4
    bool seeking = false;         // byte 1 bit 0
    bool seekUp = false;          // seeking and byte 2 bit 7
    bool seekDown = false;        // seeking and not byte 2 bit 7
    bool auxFlag = false;         // byte 2 bit 6
    int bandCode = 0;             // byte 2 bits 5-4
    int thresholdCode = 0;        // byte 2 bits 1-0
};

// Parses a status report of exactly 7 bytes (report ID first); none for any
// other length.
std::optional<StatusReport> ParseStatusReport(const std::uint8_t* bytes, std::size_t length);

// The frequencies a status report may move the radio to: 87900-107900 kHz in
// FM, 530-1710 kHz in the AM-type bands.
bool IsAcceptedReportFrequency(int band, int kHz);

} // namespace korvo
