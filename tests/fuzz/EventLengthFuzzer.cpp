// Feeds any text to the reader of `schedule add --duration`. Besides the
// sanitizers' checks: a length it accepts lies within one minute and seven
// days, reads the same with blanks around it and in capitals, and the text
// korvoctl echoes for it reads back as the same length.
#include "schedule/SchedEvent.h"
#include "tools/korvoctl/EventLength.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using korvo::ctl::EventLengthText;
using korvo::ctl::ParseEventLength;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto minutes = ParseEventLength(text, error);
    if (!minutes) {
        if (error.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    if (*minutes < 1 || *minutes > korvo::kMaxEventMinutes || !error.empty())
        std::abort();

    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ParseEventLength(" " + upper + "\t", error) != minutes)
        std::abort();
    if (ParseEventLength(EventLengthText(*minutes), error) != minutes)
        std::abort();
    if (ParseEventLength(std::to_string(*minutes), error) != minutes)
        std::abort();
    return 0;
}
