/*
 * Unpacks a receiver report into separate fields, using the same bit positions as the tune
 * command, and checks a frequency against its band's range.
 */
#include "device/StatusReport.h"

#include "device/CommandReports.h"
#include "platform/Band.h"

namespace korvo {

std::optional<StatusReport> ParseStatusReport(const std::uint8_t* bytes, std::size_t length)
{
    // The exact length check comes first, as it keeps the fixed indexes below inside the buffer.
    if (length != kRadioReportLength)
        return std::nullopt;
    StatusReport report;
    report.tuningWord = static_cast<std::uint16_t>(bytes[3] << 8 | bytes[4]);
    report.seeking = bytes[1] & 0x01;
    // The direction bit counts only while the seek bit is set, so at rest both directions are
    // false.
    report.seekUp = report.seeking && (bytes[2] & 0x80);
    report.seekDown = report.seeking && !(bytes[2] & 0x80);
    report.auxFlag = bytes[2] & 0x40;
    report.bandCode = (bytes[2] >> 4) & 0x03;
    report.thresholdCode = bytes[2] & 0x03;
    return report;
}

bool IsAcceptedReportFrequency(int band, int kHz)
{
    return GetBandRange(band).Contains(kHz);
}

} // namespace korvo
