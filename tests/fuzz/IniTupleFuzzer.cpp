// Parses any byte sequence as a list value and walks the tree, checking the
// parser's limits: items hold at most 1023 characters, the nesting stays
// bounded by that, and a value that is no list keeps its text unchanged.
#include "settings/IniTuple.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

int Walk(const korvo::CIniTuple& t, int depth)
{
    if (depth > 600)
        std::abort();
    int sum = 0;
    std::string text;
    for (int i = 0; t.GetItem(i); ++i) {
        const korvo::CIniTuple& item = *t.GetItem(i);
        if (item.GetText().size() > korvo::CIniTuple::kMaxItemLength)
            std::abort();
        if (item.IsList() && !item.GetText().empty())
            std::abort();
        int n = 0;
        if (!t.GetIntAt(i, n) || !t.GetStringAt(i, text))
            std::abort();
        sum += n & 1;
        sum += Walk(item, depth + 1);
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    const korvo::CIniTuple tuple(value);
    if (!tuple.IsList() && tuple.GetText() != value)
        std::abort();
    if (tuple.IsList() && !tuple.GetText().empty())
        std::abort();
    volatile int sink = Walk(tuple, 0);
    (void)sink;
    return 0;
}
