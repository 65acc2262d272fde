/*
 * Builds the 7-byte reports sent to the receiver and converts between kHz and its 16-bit tuning
 * word. MakeTuneCommand packs band, threshold, seek direction and aux flag into one byte and takes
 * the word from EncodeTuningWord. DecodeTuningWord goes the other way and needs the same band and
 * fine tune to get the frequency back.
 */
#include "device/CommandReports.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace korvo {
namespace {

constexpr int kFmIntermediateKHz = 10700;
constexpr double kFmStepKHz = 12.5;
constexpr int kAmIntermediateKHz = 450;

RadioReport Command(std::uint8_t command, std::uint8_t value = 0)
{
    return RadioReport{0, command, value, 0, 0, 0, 0};
}

} // namespace

std::uint16_t EncodeTuningWord(int band, int kHz, int fineTune)
{
    // Fine tune comes from the settings file and may be anything: the sums
    // are taken in double, and a word the report cannot carry is clamped.
    const double sum = IsFmBand(band)
                           ? (static_cast<double>(kHz) + fineTune + kFmIntermediateKHz) / kFmStepKHz
                           : static_cast<double>(kHz) + kAmIntermediateKHz;
    // Adding 0.5 before truncation rounds to nearest. The clamp comes before the cast because
    // converting an out-of-range double to an integer is undefined. FM at 100000 kHz without fine
    // tune gives 110700 / 12.5 = 8856; 1000 kHz on MW gives 1450.
    return static_cast<std::uint16_t>(std::trunc(std::clamp(sum + 0.5, 0.0, 65535.0)));
}

int DecodeTuningWord(int band, std::uint16_t word, int fineTune)
{
    if (!IsFmBand(band))
        return word - kAmIntermediateKHz;
    // Word 8856 gives 110700 - 10700 = 100000 kHz. Odd words fall on half a kHz, which is cut off:
    // 8857 gives 100012. The 64-bit sum keeps an extreme fine tune from overflowing before the
    // clamp.
    const std::int64_t kHz =
        static_cast<std::int64_t>(std::trunc(word * kFmStepKHz)) - fineTune - kFmIntermediateKHz;
    return static_cast<int>(std::clamp<std::int64_t>(kHz, INT_MIN, INT_MAX));
}

std::uint8_t BandCode(int band)
{
    switch (band) {
    case kBandFM:
        return 0;
    case kBandLW:
        return 2;
    case kBandSW:
        return 3;
    default:
        return 1; // MW, AM and anything else AM-like
    }
}

std::uint8_t ThresholdCode(int searchThreshold)
{
    switch (searchThreshold) {
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
        return 3;
    default:
        return 0;
    }
}

RadioReport MakeTuneCommand(const TuneState& state)
{
    const bool seeking = state.searchMode == kSearchUp || state.searchMode == kSearchDown;
    // SW with threshold 1 gives 3 << 4 | 2 = 0x32, and seeking up makes it 0xB2. A downward seek
    // leaves the direction bit clear and is told from no seek by the seek bit in byte 1.
    std::uint8_t flags =
        static_cast<std::uint8_t>(BandCode(state.band) << 4 | ThresholdCode(state.searchThreshold));
    if (state.searchMode == kSearchUp)
        flags |= kTuneSeekUpBit;
    if (state.auxFlag)
        flags |= kTuneAuxFlagBit;
    const std::uint16_t word = EncodeTuningWord(state.band, state.frequency, state.fineTune);
    // The tuning word goes out high byte first: 8856 is 0x2298, sent as 0x22, 0x98.
    return RadioReport{0,
                       static_cast<std::uint8_t>(kCmdTune | (seeking ? kTuneSeekBit : 0)),
                       flags,
                       static_cast<std::uint8_t>(word >> 8),
                       static_cast<std::uint8_t>(word & 0xFF),
                       0,
                       0};
}

RadioReport MakeStatusRequest()
{
    return Command(kCmdStatusRequest);
}
RadioReport MakeLightLevel(std::uint8_t level)
{
    return Command(kCmdLightLevel, level);
}
RadioReport MakeRecordLight(bool on)
{
    return Command(on ? kCmdRecordLightOn : kCmdRecordLightOff);
}

} // namespace korvo
