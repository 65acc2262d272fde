/*
 * Leaves the repair to the function of the same name in korvo, then reports the result and, if
 * asked, saves the schedule.
 */
#include "tools/korvoctl/Recovery.h"

#include "app/RadioController.h"
#include "schedule/RecordingRecovery.h"
#include "tools/korvoctl/Output.h"
#include "tools/korvoctl/ScheduleSession.h"

#include <cmath>

namespace korvo::ctl {

bool RecoverInterruptedRecording(ScheduleSession& schedule, CRadioController& controller, bool saveNow)
{
    const auto recovered = korvo::RecoverInterruptedRecording(*controller.GetPreferences(),
                                                              schedule.Recordings(), schedule.Host());
    if (!recovered)
        return false;
    // Rounded to whole seconds: 59.6 becomes 60 and shows as "1:00".
    PrintLine("Recovered the recording that was cut off when Korvo last stopped: " + recovered->path + " (" +
              ElapsedText(std::llround(recovered->seconds)) + ").");
    // A failed save only prints an error; the result stays true because the recording itself was
    // recovered.
    if (saveNow && !schedule.Save())
        PrintError("could not write " + schedule.Path() + "; the recording is not in the recorded list.");
    return true;
}

} // namespace korvo::ctl
