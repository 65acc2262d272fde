#include "audio/CodecFormat.h"
#include "platform/PathStatus.h"
#include "schedule/LocalTime.h"
#include "schedule/SchedEvent.h"
#include "schedule/ScheduleHost.h"

#include <string>

namespace korvo {

namespace {

constexpr int kLocationChosenFile = 3;

// The event name as part of a file name: a slash or NUL would change which
// file is meant, and "." or ".." name folders, so those become underscores.
// The event itself keeps the name the user gave.
std::string SafeFileName(const std::string& name)
{
    if (name == ".")
        return "_";
    if (name == "..")
        return "__";
    std::string safe = name;
    for (char& c : safe) {
        if (c == '/' || c == '\0')
            c = '_';
    }
    return safe;
}

std::string InFolder(const std::string& folder, const std::string& fileName)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + fileName;
    return folder + "/" + fileName;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

// The file name is the event name, the start as "_%a_%m_%d_%H_%M" in local
// time and the format's extension. Where it goes:
// - a location that is an existing writable file is used as it is;
// - location indexes 0-2 take their folder; index 3 keeps the chosen path;
// - no location, or a read-only folder: the current directory;
// - a folder: the file in it;
// - anything else is a file name, given the extension unless it ends in it.
const std::string& CSchedEvent::GetRecordingPath(IScheduleHost& host)
{
    std::string extension;
    if (format) {
        const std::string ext = host.DefaultExtension(format->kind);
        if (!ext.empty())
            extension = "." + ext;
    }
    const std::string fileName = SafeFileName(name) + FormatLocalTime(start, "_%a_%m_%d_%H_%M") + extension;

    if (GetFileStatus(location) == kPathWritable) {
        recordingPath = location;
        return recordingPath;
    }
    if (locationIndex != kLocationChosenFile)
        location = host.ResolveRecordLocation(locationIndex);

    if (location.empty()) {
        recordingPath = "./" + fileName;
        return recordingPath;
    }
    switch (GetFolderStatus(location)) {
    case kPathWritable:
        recordingPath = InFolder(location, fileName);
        break;
    case kPathReadOnly:
        recordingPath = "./" + fileName;
        break;
    default:
        recordingPath = EndsWith(location, extension) ? location : location + extension;
        break;
    }
    return recordingPath;
}

} // namespace korvo
