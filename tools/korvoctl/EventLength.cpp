/*
 * Turns a typed length such as "90", "1h30" or "1:30" into whole minutes, and minutes back into
 * words. ParseEventLength trims the blanks, picks the clock form when there is a ':' and the parts
 * form otherwise, and then checks the range. LengthReader carries one position through the text,
 * and a step that fails sets the error and returns none, which is passed straight up.
 */
#include "tools/korvoctl/EventLength.h"

#include "schedule/SchedEvent.h"

#include <array>
#include <cctype>

namespace korvo::ctl {
namespace {

// More digits than any length up to seven days needs; longer numbers are
// refused before they could overflow.
constexpr std::size_t kMaxDigits = 6;
// Keeps the scale at 10000 or less, so a fraction times 60 stays below 600000.
constexpr std::size_t kMaxFractionDigits = 4;

// The order of the values counts: ReadParts compares them to make hours come before minutes, with
// None below both.
enum class Unit { None, Hours, Minutes };

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    // The cast is needed because isalpha is undefined for a negative char, such as a byte of a
    // UTF-8 letter may be.
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Lower(std::string_view word)
{
    std::string lower(word);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Expects a word already in lower case; anything else, the empty word included, gives None.
Unit UnitNamed(const std::string& word)
{
    static constexpr std::array<std::string_view, 5> kMinutes = {"m", "min", "mins", "minute", "minutes"};
    static constexpr std::array<std::string_view, 5> kHours = {"h", "hr", "hrs", "hour", "hours"};
    for (std::string_view name : kMinutes) {
        if (word == name)
            return Unit::Minutes;
    }
    for (std::string_view name : kHours) {
        if (word == name)
            return Unit::Hours;
    }
    return Unit::None;
}

// Reads the text from left to right; each step either advances or sets the
// error that names what it found.
class LengthReader {
public:
    // Keeps only a view, so the text has to outlive the reader.
    explicit LengthReader(std::string_view text) : text_(text) {}

    std::optional<std::int64_t> ReadParts(std::string& error);
    std::optional<std::int64_t> ReadClock(std::string& error);

private:
    struct Number {
        std::int64_t whole = 0;
        std::int64_t fraction = 0; // the digits after the point, as a whole number
        std::int64_t scale = 1;    // 10 to the power of their count
    };

    bool AtEnd() const { return pos_ >= text_.size(); }
    // Must not be called at the end of the text; callers ask AtEnd first.
    char Peek() const { return text_[pos_]; }
    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(Peek()))
            ++pos_;
    }
    // Moves past the longest run of accepted characters and returns it; the result is empty when
    // the first one does not fit.
    std::string_view Take(bool (*accept)(char))
    {
        const std::size_t from = pos_;
        while (!AtEnd() && accept(Peek()))
            ++pos_;
        return text_.substr(from, pos_ - from);
    }
    // A number at the position: digits, then a point and digits.
    std::optional<Number> ReadNumber(std::string& error);
    // Error for the character at the position, which cannot start anything.
    void Unexpected(std::string& error) const
    {
        error = std::string(1, '\'') + Peek() + "' is not part of a length";
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

std::optional<LengthReader::Number> LengthReader::ReadNumber(std::string& error)
{
    if (AtEnd() || !IsDigit(Peek())) {
        if (AtEnd())
            error = "a number is missing at the end";
        else if (IsLetter(Peek()))
            error = std::string(1, '\'').append(Take(IsLetter)) + "' has no number before it";
        else
            Unexpected(error);
        return std::nullopt;
    }
    const std::string_view digits = Take(IsDigit);
    if (digits.size() > kMaxDigits) {
        error = "the number " + std::string(digits) + " is too large";
        return std::nullopt;
    }
    Number number;
    for (char c : digits)
        number.whole = number.whole * 10 + (c - '0');
    if (AtEnd() || Peek() != '.')
        return number;
    ++pos_;
    const std::string_view fraction = Take(IsDigit);
    if (fraction.empty() || fraction.size() > kMaxFractionDigits) {
        error = fraction.empty()
                    ? "a point must be followed by digits"
                    : "more than " + std::to_string(kMaxFractionDigits) + " digits after the point";
        return std::nullopt;
    }
    for (char c : fraction) {
        // The scale keeps the leading zeros that the fraction loses: "1.25" gives 1, 25 and 100,
        // while "1.05" gives 1, 5 and 100.
        number.fraction = number.fraction * 10 + (c - '0');
        number.scale *= 10;
    }
    return number;
}

std::optional<std::int64_t> LengthReader::ReadParts(std::string& error)
{
    // For "1h30" the first turn reads 1 and "h" and adds 60; the second reads 30 with no unit,
    // takes it as minutes since hours came before, and reaches 90.
    std::int64_t minutes = 0;
    Unit last = Unit::None;
    while (!AtEnd()) {
        const auto number = ReadNumber(error);
        if (!number)
            return std::nullopt;
        SkipBlanks();
        const std::string word = Lower(Take(IsLetter));
        Unit unit = UnitNamed(word);
        if (!word.empty() && unit == Unit::None) {
            error = "unknown unit '" + word + "' (minutes or hours)";
            return std::nullopt;
        }
        if (word.empty()) {
            if (!AtEnd() && !IsDigit(Peek())) {
                Unexpected(error);
                return std::nullopt;
            }
            // A bare number is minutes: the whole length, or after hours.
            if (last != Unit::Hours && !(last == Unit::None && AtEnd())) {
                // Refuses "90 30", where the first number is not the whole length, and the 5 in
                // "1h 30 5", where minutes were already given.
                error = "a number without a unit is only the whole length (90) or minutes after hours (1h30)";
                return std::nullopt;
            }
            unit = Unit::Minutes;
        }
        // Equal means the same unit twice ("1h 1h"), and lower means hours after minutes ("30m
        // 1h").
        if (unit <= last) {
            error = "hours come first and minutes after them, each once";
            return std::nullopt;
        }
        last = unit;
        const std::int64_t factor = unit == Unit::Hours ? 60 : 1;
        // Tested in whole numbers to avoid rounding. For "1.5h", 5 * 60 = 300 divides by 10 and
        // adds 30 to the 60, giving 90. For "0.33h", 33 * 60 = 1980 leaves 80 when divided by 100
        // and is refused.
        if (number->fraction * factor % number->scale != 0) {
            error = "it is not a whole number of minutes";
            return std::nullopt;
        }
        minutes += number->whole * factor + number->fraction * factor / number->scale;
        SkipBlanks();
        // Past this check the next turn is sure to start on a digit.
        if (!AtEnd() && !IsDigit(Peek())) {
            Unexpected(error);
            return std::nullopt;
        }
    }
    return minutes;
}

std::optional<std::int64_t> LengthReader::ReadClock(std::string& error)
{
    const std::string_view hours = Take(IsDigit);
    // AtEnd comes before Peek, which may not look past the text. Three digits are enough for seven
    // days, 168:00.
    if (hours.empty() || hours.size() > 3 || AtEnd() || Peek() != ':') {
        error = hours.size() > 3 ? "the number " + std::string(hours) + " is too large"
                                 : "hours and minutes are written H:MM (1:30)";
        return std::nullopt;
    }
    ++pos_;
    const std::string_view minutes = Take(IsDigit);
    // Exactly two digits must end the text, so "1:5" and "1:30h" are both refused. This also makes
    // the two index reads below valid.
    if (minutes.size() != 2 || !AtEnd()) {
        error = "hours and minutes are written H:MM (1:30)";
        return std::nullopt;
    }
    const int mm = (minutes[0] - '0') * 10 + (minutes[1] - '0');
    if (mm > 59) {
        error = "the minutes after ':' run from 00 to 59";
        return std::nullopt;
    }
    std::int64_t hh = 0;
    for (char c : hours)
        hh = hh * 10 + (c - '0');
    return hh * 60 + mm;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<std::int32_t> ParseEventLength(std::string_view text, std::string& error)
{
    error.clear();
    const std::string_view trimmed = Trimmed(text);
    if (trimmed.empty()) {
        error = "no length is given";
        return std::nullopt;
    }
    LengthReader reader(trimmed);
    // One ':' anywhere selects the clock form, so "1h:30" gets the H:MM message and not one about
    // units.
    const auto minutes =
        trimmed.find(':') != std::string_view::npos ? reader.ReadClock(error) : reader.ReadParts(error);
    if (!minutes)
        return std::nullopt;
    // Both readers accept zero, as in "0" or "0:00", so it is caught here for the two of them.
    if (*minutes < 1) {
        error = "an event lasts at least one minute";
        return std::nullopt;
    }
    if (*minutes > kMaxEventMinutes) {
        error = "it is longer than seven days (" + std::to_string(kMaxEventMinutes) + " minutes)";
        return std::nullopt;
    }
    // The range check above makes the narrowing lossless.
    return static_cast<std::int32_t>(*minutes);
}

// 45 gives "45 min", 120 gives "2 h" and 90 gives "1 h 30 min". For a length in range,
// ParseEventLength reads the text back to the same number.
std::string EventLengthText(std::int32_t minutes)
{
    const std::int32_t hours = minutes / 60, rest = minutes % 60;
    if (hours == 0)
        return std::to_string(rest) + " min";
    if (rest == 0)
        return std::to_string(hours) + " h";
    return std::to_string(hours) + " h " + std::to_string(rest) + " min";
}

} // namespace korvo::ctl
