/*
 * Tells a recording's kind from the end of its file name and completes names that lack their
 * extension, with case-sensitive comparisons.
 */
#include "tools/korvoctl/RecordOutput.h"

#include "audio/CodecFormat.h"

namespace korvo::ctl {
namespace {

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The text must be longer than the tail, so a bare ".wav" does not count and OutputFile makes
    // it ".wav.wav". This also keeps the subtraction from wrapping.
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

std::optional<int> KindOfOutput(const std::string& path)
{
    if (EndsWith(path, ".wav"))
        return kFormatKindWav;
    if (EndsWith(path, ".wma"))
        return kFormatKindWma;
    return std::nullopt;
}

std::string OutputFile(const std::string& output, const std::string& extension)
{
    if (extension.empty())
        return output;
    const std::string dotted = "." + extension;
    return EndsWith(output, dotted) ? output : output + dotted;
}

} // namespace korvo::ctl
