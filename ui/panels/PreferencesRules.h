#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvo {

// The decisions of the preferences dialog that need no widget.

// "Blue", "Red", "Silver", "Black", "Pink", "Turquois": index = BkColor.
const std::vector<std::string>& ColorSchemeNames();
// "Good ", "Better ", "Better2", "Best": index = time-shift audio quality.
const std::vector<std::string>& AudioQualityNames();
inline constexpr int kBestAudioQuality = 3;

// `value` with one decimal and a point whatever the locale ("%.1f" in the
// "C" locale), padded with leading blanks to `width` characters.
std::string FormatOneDecimal(double value, int width = 0);
// The decimal number a text begins with, read with a point whatever the
// locale (after blanks, with an optional sign); none when it begins
// otherwise.
std::optional<double> ReadLeadingNumber(const std::string& text);

// The buffer's size on disk for `minutes` of time shift at `quality`:
// "(%.1f MB)" of minutes x 60 / the quality's seconds per megabyte.
std::string FormatSizeEstimate(int minutes, int quality);
// The same with what the buffer really keeps when it is capped by
// `roomBytes` (the room on the cache disk) or by the engine's 32-bit size:
// "(%.1f MB, %.1f MB kept)"; as above when nothing is cut.
std::string FormatSizeEstimate(int minutes, int quality, std::uint64_t roomBytes);
// The estimate's tooltip: where the buffer lives, the limits it keeps to,
// and how many minutes it holds when it is capped.
std::string SizeEstimateTip(int minutes, int quality, std::uint64_t roomBytes);

// The decimal integer a text begins with (after blanks, with an optional
// sign), as the buffer-length edit is read; none when it begins otherwise
// or the number does not fit an int.
std::optional<int> ReadLeadingInt(const std::string& text);

// Broadcast ports the dialog accepts.
inline constexpr int kMinBroadcastPort = 1500;
inline constexpr int kMaxBroadcastPort = 32000;
// The port a text names: a whole integer (blanks around it allowed) within
// 1500-32000; none otherwise.
std::optional<int> ParseBroadcastPort(const std::string& text);
// What the person is told when the port is refused.
std::string BroadcastPortMessage();

// The format entry to select at opening in a list that starts with the two
// commands: the first format entry whose text equals `mnemonic` exactly
// (case-sensitive); else `defaultFormatIndex`. The commands are never
// taken, even for a format named like one.
int InitialFormatIndex(const std::vector<std::string>& entryTexts, const std::string& mnemonic,
                       int defaultFormatIndex);

// The time-shift buffer size the engine takes for these preferences, in
// units of 1024 bytes.
unsigned TimeShiftBufferUnitsFor(int minutes, int quality);

} // namespace korvo
