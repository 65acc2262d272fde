#include "ui/panels/PreferencesRules.h"

#include "audio/TimeShiftQuality.h"

#include <cctype>
#include <charconv>
#include <cstdint>

namespace korvo {

namespace {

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

const std::vector<std::string>& ColorSchemeNames()
{
    static const std::vector<std::string> names{"Blue", "Red", "Silver", "Black", "Pink", "Turquois"};
    return names;
}

const std::vector<std::string>& AudioQualityNames()
{
    static const std::vector<std::string> names{"Good ", "Better ", "Better2", "Best"};
    return names;
}

std::string FormatOneDecimal(double value, int width)
{
    char digits[400];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1);
    std::string text(digits, result.ec == std::errc() ? result.ptr : digits);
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
    const auto [stop, error] =
        std::from_chars(text.data() + at, text.data() + text.size(), value, std::chars_format::fixed);
    (void)stop;
    if (error != std::errc())
        return std::nullopt;
    return negative ? -value : value;
}

std::string FormatSizeEstimate(int minutes, int quality)
{
    const std::int64_t seconds = static_cast<std::int64_t>(minutes) * 60;
    const double megabytes = static_cast<double>(seconds) / TimeShiftSecondsPerThousandUnits(quality);
    return "(" + FormatOneDecimal(megabytes) + " MB)";
}

std::optional<int> ReadLeadingInt(const std::string& text)
{
    std::size_t end = 0;
    return ReadInt(text, SkipBlanks(text, 0), end);
}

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

int InitialFormatIndex(const std::vector<std::string>& entryTexts, const std::string& mnemonic,
                       int defaultFormatIndex)
{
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
