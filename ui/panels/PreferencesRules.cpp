/*
 * Holds the rules behind the preferences dialog that need no widgets: reading typed numbers,
 * wording the buffer size estimate and choosing the first format. The readers share ReadInt and
 * report unusable text as an empty optional, leaving the reaction to the caller. The estimates
 * work out the bytes wanted for a length and quality, cap them to the room on the disk, and
 * mention the cut only when it is large enough to show.
 */
#include "ui/panels/PreferencesRules.h"

#include "audio/TimeShiftQuality.h"
#include "audio/TimeShiftRoom.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>

namespace korvo {

namespace {

// The cast matters: isspace is undefined for negative values, which a plain char can hold for
// non-ASCII text.
bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::size_t SkipBlanks(const std::string& text, std::size_t at)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

// Reads an optionally signed decimal integer at `at`; `end` receives where
// it stopped.
std::optional<int> ReadInt(const std::string& text, std::size_t at, std::size_t& end)
{
    // from_chars refuses a leading '+', so it is skipped by hand: "+80" gives 80. A lone "+" or
    // "+-5" keeps its sign and is therefore refused. A number too large for int also gives no
    // value, and `end` is then left untouched.
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    int value = 0;
    const auto [stop, error] = std::from_chars(first, last, value);
    if (error != std::errc())
        return std::nullopt;
    end = static_cast<std::size_t>(stop - text.data());
    return value;
}

} // namespace

// The position is the value the dialog puts in `colorScheme`, so 3 means "Black". Reordering the
// names would change what existing values select.
const std::vector<std::string>& ColorSchemeNames()
{
    static const std::vector<std::string> names{"Blue", "Red", "Silver", "Black", "Pink", "Turquois"};
    return names;
}

// Indexed by the quality value, so the order must stay: 3 is "Best".
const std::vector<std::string>& AudioQualityNames()
{
    static const std::vector<std::string> names{"Good ", "Better ", "Better2", "Best"};
    return names;
}

std::string FormatOneDecimal(double value, int width)
{
    // Large enough for any double: the biggest has 309 digits before the point. to_chars ignores
    // the locale, so the decimal sign is always a point.
    char digits[400];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1);
    std::string text(digits, result.ec == std::errc() ? result.ptr : digits);
    // Pads on the left and never cuts: 3.14159 at width 6 becomes three blanks and "3.1".
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::optional<double> ReadLeadingNumber(const std::string& text)
{
    std::size_t at = SkipBlanks(text, 0);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    double value = 0;
    // The fixed format leaves exponents unread, so "1e3" gives 1, and "2.5 MB" gives 2.5.
    const auto [stop, error] =
        std::from_chars(text.data() + at, text.data() + text.size(), value, std::chars_format::fixed);
    (void)stop;
    if (error != std::errc())
        return std::nullopt;
    return negative ? -value : value;
}

namespace {

// "(text)", appended piece by piece (GCC 12's optimiser warns falsely about
// a literal put in front of a temporary string).
std::string InParentheses(const std::string& text)
{
    std::string out = "(";
    out += text;
    out += ")";
    return out;
}

} // namespace

std::string FormatSizeEstimate(int minutes, int quality)
{
    // Widened before multiplying, as a large minute count times 60 would overflow int. If a
    // quality took 10 seconds per thousand units, 30 minutes would be 1800 / 10 = 180.0 MB.
    const std::int64_t seconds = static_cast<std::int64_t>(minutes) * 60;
    const double megabytes = static_cast<double>(seconds) / TimeShiftSecondsPerThousandUnits(quality);
    return InParentheses(FormatOneDecimal(megabytes) + " MB");
}

namespace {

// One thousand units of 1024 bytes, that is 1,024,000 bytes, so byte counts and the
// seconds-per-thousand-units rate give the same megabytes.
constexpr double kBytesPerEstimateMegabyte = 1000.0 * 1024.0;

// A negative length counts as 0, which keeps the later conversion to an unsigned number defined.
double WantedBytes(int minutes, int quality)
{
    const double seconds = static_cast<double>(minutes) * 60.0;
    return std::max(0.0, seconds / TimeShiftSecondsPerThousandUnits(quality) * kBytesPerEstimateMegabyte);
}

// The bytes the buffer keeps of what is wanted; the wish itself when not cut.
std::uint64_t KeptBytes(double wanted, std::uint64_t roomBytes)
{
    const double largest = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
    const auto wish = static_cast<std::uint64_t>(std::min(wanted, largest));
    return CappedTimeShiftBytes(wish, roomBytes);
}

} // namespace

std::string FormatSizeEstimate(int minutes, int quality, std::uint64_t roomBytes)
{
    const double wanted = WantedBytes(minutes, quality);
    const auto kept = static_cast<double>(KeptBytes(wanted, roomBytes));
    // A cut below 0.1 MB would hardly show with one decimal, so the plain form is used. With 500
    // MB wanted and 300 MB kept, the text is "(500.0 MB, 300.0 MB kept)".
    if (wanted - kept < kBytesPerEstimateMegabyte / 10)
        return FormatSizeEstimate(minutes, quality);
    return InParentheses(FormatOneDecimal(wanted / kBytesPerEstimateMegabyte) + " MB, " +
                         FormatOneDecimal(kept / kBytesPerEstimateMegabyte) + " MB kept");
}

std::string SizeEstimateTip(int minutes, int quality, std::uint64_t roomBytes)
{
    std::string tip = "The time-shift buffer is a file on the cache disk. It never grows past " +
                      std::to_string(kTimeShiftLargestBytes / 1000000) +
                      " MB and leaves 10 % of that disk or 2 GB free, whichever is more.";
    const double wanted = WantedBytes(minutes, quality);
    const auto kept = static_cast<double>(KeptBytes(wanted, roomBytes));
    // The same threshold as in FormatSizeEstimate, so this sentence appears together with the
    // "kept" part of the label.
    if (wanted - kept >= kBytesPerEstimateMegabyte / 10) {
        // Reverses WantedBytes, from bytes to megabytes to seconds to minutes. The fraction is
        // dropped below, so 59.9 is reported as 59.
        const double keptMinutes =
            kept / kBytesPerEstimateMegabyte * TimeShiftSecondsPerThousandUnits(quality) / 60.0;
        tip += " Now it keeps about " + std::to_string(static_cast<long long>(keptMinutes)) + " of the " +
               std::to_string(minutes) + " minutes.";
    }
    return tip;
}

// Ignores whatever follows the number, unlike ParseBroadcastPort.
std::optional<int> ReadLeadingInt(const std::string& text)
{
    std::size_t end = 0;
    return ReadInt(text, SkipBlanks(text, 0), end);
}

// Only blanks may surround the number: " 8000 " can be read, while "8000x" and "80 80" are
// refused, as is a number outside the limits.
std::optional<int> ParseBroadcastPort(const std::string& text)
{
    std::size_t end = 0;
    const std::optional<int> port = ReadInt(text, SkipBlanks(text, 0), end);
    if (!port || SkipBlanks(text, end) != text.size())
        return std::nullopt;
    if (*port < kMinBroadcastPort || *port > kMaxBroadcastPort)
        return std::nullopt;
    return port;
}

std::string BroadcastPortMessage()
{
    return "Please enter a network broadcast port between " + std::to_string(kMinBroadcastPort) + " and " +
           std::to_string(kMaxBroadcastPort) + ".";
}

// The search skips the two command entries, so a format that shares a command's name cannot select
// the command. The first of several equal entries wins, and the default index is returned
// unchecked.
int InitialFormatIndex(const std::vector<std::string>& entryTexts, const std::string& mnemonic,
                       int defaultFormatIndex)
{
    // Must agree with CPreferencesFormatCommand::kFirstFormatEntry.
    constexpr std::size_t kFirstFormatEntry = 2;
    for (std::size_t i = kFirstFormatEntry; i < entryTexts.size(); ++i) {
        if (entryTexts[i] == mnemonic)
            return static_cast<int>(i);
    }
    return defaultFormatIndex;
}

unsigned TimeShiftBufferUnitsFor(int minutes, int quality)
{
    return TimeShiftBufferUnits(static_cast<double>(minutes), quality);
}

} // namespace korvo
