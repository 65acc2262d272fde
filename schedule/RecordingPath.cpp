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

bool IsAbsolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

} // namespace

// The file name is the event name, the start as "_%a_%m_%d_%H_%M" in local
// time and the format's extension. Where it goes:
// - a location that is an existing writable file is used as it is;
// - location indexes 0-2 take their folder; index 3 keeps the chosen path;
// - no location, a relative one or a read-only folder: no file, and the
//   reason in recordingProblem (the current folder changes with where the
//   program runs, so a recording there could never be found again);
// - a folder: the file in it;
// - anything else is a file name, given the extension unless it ends in it.
namespace {

// The format's extension with its dot, or nothing.
std::string ExtensionOf(const CSchedEvent& event, IScheduleHost& host)
{
    if (!event.format)
        return {};
    const std::string ext = host.DefaultExtension(event.format->kind);
    return ext.empty() ? std::string() : "." + ext;
}

} // namespace

std::string CSchedEvent::RecordingFileName(IScheduleHost& host) const
{
    return SafeFileName(name) + FormatLocalTime(start, "_%a_%m_%d_%H_%M") + ExtensionOf(*this, host);
}

const std::string& CSchedEvent::GetRecordingPath(IScheduleHost& host)
{
    recordingProblem.clear();
    const std::string extension = ExtensionOf(*this, host);
    const std::string fileName = RecordingFileName(host);

    if (IsAbsolute(location) && GetFileStatus(location) == kPathWritable) {
        recordingPath = location;
        return recordingPath;
    }
    if (locationIndex != kLocationChosenFile)
        location = host.ResolveRecordLocation(locationIndex);

    recordingPath.clear();
    if (location.empty()) {
        recordingProblem = locationIndex == kLocationChosenFile ? "No file was chosen to record into."
                                                                : host.WhyNoRecordLocation(locationIndex);
        return recordingPath;
    }
    if (!IsAbsolute(location)) {
        recordingProblem = "The recording place " + location + " is not an absolute path.";
        return recordingPath;
    }
    const PathStatus folder = GetFolderStatus(location);
    if (folder == kPathWritable)
        recordingPath = InFolder(location, fileName);
    else if (folder == kPathReadOnly)
        recordingProblem = "The folder " + location + " is not writable.";
    else if (locationIndex != kLocationChosenFile) // places 0-2 are folders
        recordingProblem = folder == kPathMissing ? "The folder " + location + " does not exist."
                                                  : location + " is not a folder.";
    else
        recordingPath = EndsWith(location, extension) ? location : location + extension;
    return recordingPath;
}

} // namespace korvo
