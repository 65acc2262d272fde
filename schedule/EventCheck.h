#pragma once

#include <string>

namespace korvo {

class CSchedEvent;
class IScheduleHost;

// Why `event` cannot be scheduled as it stands, in words for the user, or
// empty when it can: a start outside 1970-9999, a duration outside 1 minute
// to 7 days, a frequency outside its band, control characters in the name
// or the location, for a recording a file that cannot be created (a name
// too long for the folder once the start and the extension are added, a
// folder that is missing or not writable), and a line too long for
// Schedule.ini to read back. The event dialog and korvoctl call it before
// they add an event; the event itself is not changed.
std::string CheckEvent(const CSchedEvent& event, IScheduleHost& host);

} // namespace korvo
