/*
 * Links recording file names and format kinds, in both directions a command needs: from an
 * extension to a kind, and from a format's extension to the file that gets written. Extensions are
 * compared with case, so "a.WAV" names no kind.
 */
#include "tools/korvoctl/RecordOutput.h"

#include "audio/CodecFormat.h"

namespace korvo::ctl {
namespace {

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The text must be longer than the tail, which keeps the subtraction from wrapping and means
    // that ".wav" alone does not count as a name with an extension.
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

std::optional<int> KindOfOutput(const std::string& path)
{
    static const std::pair<const char*, int> kExtensions[] = {
        {".wav", kFormatKindWav},   {".wma", kFormatKindWma}, {".flac", kFormatKindFlac},
        {".opus", kFormatKindOpus}, {".mp3", kFormatKindMp3},
    };
    for (const auto& [extension, kind] : kExtensions) {
        if (EndsWith(path, extension))
            return kind;
    }
    return std::nullopt;
}

const char* KindName(int kind)
{
    switch (kind) {
    case kFormatKindWav:
        return "WAV";
    case kFormatKindWma:
        return "WMA";
    case kFormatKindFlac:
        return "FLAC";
    case kFormatKindOpus:
        return "Opus";
    case kFormatKindMp3:
        return "MP3";
    default:
        return "unknown";
    }
}

std::string OutputFile(const std::string& output, const std::string& extension)
{
    if (extension.empty())
        return output;
    const std::string dotted = "." + extension;
    // With "wav", "show.wav" stays as it is, while "show.mp3" becomes "show.mp3.wav": another
    // extension is kept, not replaced.
    return EndsWith(output, dotted) ? output : output + dotted;
}

} // namespace korvo::ctl
