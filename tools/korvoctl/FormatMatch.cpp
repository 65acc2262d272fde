/*
 * Resolves a typed format name against a list, and builds such a list from the stored and built-in
 * formats. Names are compared without white space and in lower case, so "96 KBPS" equals " 96
 * kbps".
 */
#include "tools/korvoctl/FormatMatch.h"

#include <algorithm>
#include <cctype>

namespace korvo::ctl {
namespace {

std::string Folded(const std::string& text)
{
    std::string folded;
    for (unsigned char c : text) {
        if (!std::isspace(c))
            folded += static_cast<char>(std::tolower(c));
    }
    return folded;
}

} // namespace

std::optional<std::string> MatchFormatMnemonic(const std::vector<RecordFormat>& formats,
                                               const std::string& asked)
{
    // Blanks do not count: descriptions carry leading ones (" 96 kbps, ...").
    const std::string wanted = Folded(asked);
    // An empty text is the start of every mnemonic, so it must be turned away before the prefix
    // pass.
    if (wanted.empty())
        return std::nullopt;
    // Full matches go first, so a mnemonic that also begins a longer one can still be chosen.
    for (const RecordFormat& f : formats) {
        if (Folded(f.mnemonic) == wanted || Folded(f.description) == wanted)
            return f.mnemonic;
    }
    std::optional<std::string> found;
    for (const RecordFormat& f : formats) {
        if (Folded(f.mnemonic).rfind(wanted, 0) != 0)
            continue;
        // The same mnemonic listed twice is no conflict.
        if (found && *found != f.mnemonic)
            return std::nullopt; // ambiguous
        found = f.mnemonic;
    }
    return found;
}

std::vector<RecordFormat> OfferedFormats(const CPreferences& preferences)
{
    std::vector<RecordFormat> offered = preferences.GetFormats();
    for (const RecordFormat& builtIn : CPreferences::BuiltInFormats()) {
        if (preferences.GetFormatDescription(builtIn.mnemonic).empty())
            offered.push_back(builtIn);
    }
    return offered;
}

} // namespace korvo::ctl
