/*
 * Turns a list value into a tree by recursion: the constructor strips the outer parentheses,
 * SplitItems cuts the inside into item texts, and each text goes through the same constructor, so
 * nested groups split themselves. Leaves copy their text, so the finished tree holds no view into
 * the input.
 */
#include "settings/IniTuple.h"

#include "settings/IniNumbers.h"

#include <cstdint>

namespace korvo {

namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsIniSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsIniSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Copies one item starting at `pos` and moves `pos` past what it consumed.
std::string ReadItem(std::string_view text, std::size_t& pos)
{
    std::string item;
    std::int64_t depth = 0;
    bool quoted = false;
    // Characters beyond the limit are still consumed, so the next item starts at the right place.
    auto keep = [&item](char c) {
        if (item.size() < CIniTuple::kMaxItemLength)
            item.push_back(c);
    };
    while (pos < text.size()) {
        const char c = text[pos++];
        // Quotes inside a group are kept, because the group's own parse needs them to protect
        // commas.
        if (c == '"' && depth == 0) {
            quoted = !quoted;
            continue;
        }
        if (!quoted) {
            if (c == ',' && depth == 0)
                break;
            if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                // The comma after a group is left unread: "1, (2, 3), 4" gives "1", "(2, 3)", ""
                // and "4", so the 4 has index 3.
                keep(c); // a group opened at the item's level just closed
                break;
            }
        }
        keep(c);
    }
    return item;
}

} // namespace

CIniTuple::CIniTuple(std::string_view value)
{
    const std::string_view trimmed = Trim(value);
    if (trimmed.empty() || trimmed.front() != '(') {
        text_ = std::string(value);
        return;
    }
    isList_ = true;
    // The last character is taken for the closing parenthesis, whatever it is.
    SplitItems(Trim(trimmed.size() >= 2 ? trimmed.substr(1, trimmed.size() - 2) : std::string_view()));
}

void CIniTuple::SplitItems(std::string_view inner)
{
    std::size_t pos = 0;
    // The text is already trimmed, so ReadItem has at least one character to consume; "1," gives
    // one item, with no empty one after it.
    while (pos < inner.size()) {
        while (pos < inner.size() && IsIniSpace(inner[pos]))
            ++pos;
        items_.emplace_back(ReadItem(inner, pos));
    }
}

const CIniTuple* CIniTuple::GetItem(int n) const
{
    // The sign is tested first, since a negative index would become a huge size_t in the cast.
    if (n < 0 || static_cast<std::size_t>(n) >= items_.size())
        return nullptr;
    return &items_[static_cast<std::size_t>(n)];
}

bool CIniTuple::GetIntAt(int n, int& out) const
{
    const CIniTuple* item = GetItem(n);
    if (!item)
        return false;
    out = ParseIniInt(item->text_);
    return true;
}

bool CIniTuple::GetStringAt(int n, std::string& out) const
{
    const CIniTuple* item = GetItem(n);
    if (!item)
        return false;
    out = item->text_;
    return true;
}

} // namespace korvo
