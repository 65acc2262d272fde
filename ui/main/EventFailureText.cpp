/*
 * Words the main window's messages about events that failed or were missed, recordings that
 * stopped and time shift that went off. Each function picks the cause from its arguments alone and
 * adds what it means for the user.
 */
#include "ui/main/EventFailureText.h"

#include "audio/EngineErrors.h"
#include "ui/main/MainMessages.h"

#include <filesystem>

namespace korvo {

// The engine's text comes first; a null from DescribeEngineError passes the choice on to
// startFailure, and an empty startFailure to the generic text.
std::string EventFailureText(HResult lastStartResult, const std::string& startFailure)
{
    if (const char* reason = DescribeEngineError(lastStartResult))
        return reason;
    if (!startFailure.empty())
        return startFailure;
    return MainMessages::kEventFailed;
}

std::string RecordingStoppedText(const std::string& path, bool kept, bool noRoomLeft)
{
    // The path is only taken apart as text: "/music/jazz.wav" gives "/music" for the full disk and
    // "jazz.wav" for the file kept.
    const std::filesystem::path file(path);
    std::string text =
        noRoomLeft ? "Recording stopped: the disk holding " + file.parent_path().string() + " is full."
                   : "Recording stopped: " + path + " could not be written.";
    text += kept ? "\nWhat was recorded up to then is kept in " + file.filename().string() + "."
                 : "\nNothing was recorded.";
    return text;
}

std::string MissedEventsText(const std::vector<std::string>& descriptions)
{
    // An empty list still gives the plural heading and the closing line, so call this only with
    // something to report.
    std::string text =
        descriptions.size() == 1 ? "A scheduled event was missed:" : "Scheduled events were missed:";
    for (const std::string& description : descriptions)
        text += "\n" + description;
    return text + "\nTheir whole time passed while the computer slept or Korvo was not running.";
}

std::string TimeShiftStoppedText(const std::string& cacheFolder, bool noRoomLeft, const std::string& reason)
{
    // `reason` is used only when there is room left, and it should come without a full stop, since
    // one is added.
    std::string text = noRoomLeft ? "Time shift stopped: the disk holding " + cacheFolder + " is full."
                                  : "Time shift stopped: " + reason + ".";
    return text + "\nThe radio goes on live. Time shift starts again when Korvo next starts, or when it "
                  "is switched on with Toggle Timeshift.";
}

} // namespace korvo
