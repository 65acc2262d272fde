// Feeds any bytes to the status-report path of the reader thread and the UI
// thread: the first four bytes are the radio's fine tune and the fifth its
// band (both come from the user's settings), the rest is the report. Checks
// that only 7-byte reports are taken and that the fields stay in range.
#include "device/CommandReports.h"
#include "device/StatusReport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korvo;
    if (size < 5)
        return 0;
    std::int32_t fineTune = 0;
    std::memcpy(&fineTune, data, sizeof fineTune);
    const int band = static_cast<std::int8_t>(data[4]);
    data += 5;
    size -= 5;

    const auto report = ParseStatusReport(data, size);
    if (report.has_value() != (size == kRadioReportLength))
        std::abort();
    if (!report)
        return 0;
    if (report->bandCode < 0 || report->bandCode > 3 || report->thresholdCode < 0 ||
        report->thresholdCode > 3)
        std::abort();
    if ((report->seekUp || report->seekDown) != report->seeking || (report->seekUp && report->seekDown))
        std::abort();
    const int kHz = DecodeTuningWord(band, report->tuningWord, fineTune);
    if (IsAcceptedReportFrequency(band, kHz)) {
        // What the radio accepts it can also ask for.
        volatile std::uint16_t word = EncodeTuningWord(band, kHz, fineTune);
        (void)word;
    }
    return 0;
}
