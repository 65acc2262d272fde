#pragma once

#include <string>
#include <vector>

namespace korvo {
class CRadioController;
class CSchedEvent;
} // namespace korvo

namespace korvo::ctl {

// How korvoctl lists scheduled events and recordings.

// "record, broadcast, mute" (what the event does), "-" for nothing.
std::string ActionsText(const CSchedEvent& event);
// "MyMusic Dir", "Desktop", "Documents" or the chosen file.
std::string LocationText(const CSchedEvent& event);
// "30 min".
std::string MinutesText(int minutes);

// The schedule as a table, numbered from 1 in start order.
std::string ScheduleTable(CRadioController& controller, const std::vector<const CSchedEvent*>& events);
// The recorded list as a table, numbered from 1.
std::string RecordingsTable(CRadioController& controller, const std::vector<const CSchedEvent*>& records);

} // namespace korvo::ctl
