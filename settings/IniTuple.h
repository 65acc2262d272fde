#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvo {

// A list value of a settings file, parsed into a tree: "(1, 2, (3, \"a b\"))".
// A value that does not start with '(' (after white space) is a leaf whose
// text is the value exactly as given. In a list, items are split at commas
// outside quotes and parentheses; a nested group ends its item as soon as it
// closes, so groups may follow each other with only blanks between them and a
// comma right after a group makes an extra empty item. A double quote toggles
// quoting only outside nested groups; inside a group it is an ordinary
// character and parentheses in quoted text still count. There is no escape.
// Malformed lists never fail: missing items just read as absent.
class CIniTuple {
public:
    explicit CIniTuple(std::string_view value);

    // The n-th item (0-based), or none.
    const CIniTuple* GetItem(int n) const;
    // atoi of the n-th item's text (0 for a nested list); false, `out`
    // untouched, when there is no such item.
    bool GetIntAt(int n, int& out) const;
    // The n-th item's text (empty for a nested list); false when absent.
    bool GetStringAt(int n, std::string& out) const;

    const std::string& GetText() const { return text_; }
    const std::vector<CIniTuple>& GetItems() const { return items_; }
    bool IsList() const { return isList_; }

    // Longest item text kept; the rest of a longer item is dropped.
    static constexpr std::size_t kMaxItemLength = 1023;

private:
    void SplitItems(std::string_view inner);

    std::string text_;
    std::vector<CIniTuple> items_;
    bool isList_ = false;
};

} // namespace korvo
