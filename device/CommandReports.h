#pragma once

#include "platform/Band.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvo {

// Every report to and from the receiver is 7 bytes; byte 0 is the report
// ID, always 0.
inline constexpr std::size_t kRadioReportLength = 7;
using RadioReport = std::array<std::uint8_t, kRadioReportLength>;

// Seek modes of the radio state.
inline constexpr int kSearchIdle = 0;
inline constexpr int kSearchUp = 1;
inline constexpr int kSearchDown = 2;

// What the tune command carries.
struct TuneState {
    int frequency = 0; // kHz
    int band = kBandFM;
    int searchMode = kSearchIdle;
    bool auxFlag = false;
    int searchThreshold = 1;
    int fineTune = 0; // kHz, FM only
};

// FM: the frequency plus fine tune plus the 10.7 MHz intermediate frequency
// in 12.5 kHz steps; other bands: plus 450 kHz, in 1 kHz steps. Rounded to
// nearest.
std::uint16_t EncodeTuningWord(int band, int kHz, int fineTune);
// The frequency a status report's tuning word stands for, in kHz.
int DecodeTuningWord(int band, std::uint16_t word, int fineTune);

// Bits 5-4 of the tune command's flags: FM 00, MW and AM 01, LW 10, SW 11.
std::uint8_t BandCode(int band);
// Bits 1-0: threshold 1 -> 10, 2 -> 01, 3 -> 11, anything else 00.
std::uint8_t ThresholdCode(int searchThreshold);

RadioReport MakeTuneCommand(const TuneState& state);
RadioReport MakeStatusRequest();
RadioReport MakeLightLevel(std::uint8_t level);
RadioReport MakeRecordLight(bool on);

// First bytes of the four output reports.
inline constexpr std::uint8_t kCmdStatusRequest = 0x80;
inline constexpr std::uint8_t kCmdLightLevel = 0xA0;
inline constexpr std::uint8_t kCmdRecordLightOff = 0xA8;
inline constexpr std::uint8_t kCmdRecordLightOn = 0xA9;
inline constexpr std::uint8_t kCmdTune = 0xC0;
inline constexpr std::uint8_t kTuneSeekBit = 0x01;    // byte 1
inline constexpr std::uint8_t kTuneSeekUpBit = 0x80;  // byte 2
inline constexpr std::uint8_t kTuneAuxFlagBit = 0x40; // byte 2

} // namespace korvo
