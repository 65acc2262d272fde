/*
 * Builds the text korvoctl shows for scheduled events and recordings. Both table functions put a
 * heading row first, add one row of strings per event and leave the layout to FormatTable. The
 * small helpers above them fill single cells, with "-" where there is nothing to show.
 */
#include "tools/korvoctl/EventText.h"

#include "app/RadioController.h"
#include "app/RecordLocation.h"
#include "schedule/SchedEvent.h"
#include "tools/korvoctl/Context.h"
#include "tools/korvoctl/Output.h"

namespace korvo::ctl {

std::string ActionsText(const CSchedEvent& event)
{
    std::string text;
    // Puts the comma before each word but the first, so a skipped action leaves no stray
    // separator: record and mute give "record, mute".
    auto add = [&text](bool on, const char* word) {
        if (on)
            text += (text.empty() ? "" : ", ") + std::string(word);
    };
    add(event.record, "record");
    add(event.broadcast, "broadcast");
    add(event.mute, "mute");
    return text.empty() ? "-" : text;
}

std::string LocationText(const CSchedEvent& event)
{
    const auto& names = RecordLocationNames();
    // Indexes from 0 up to, but not including, kRecordToChosenFile name a fixed place. Others,
    // negative ones included, fall back to the event's own path.
    if (event.locationIndex >= 0 && event.locationIndex < kRecordToChosenFile)
        return names[static_cast<std::size_t>(event.locationIndex)];
    return event.location.empty() ? "-" : event.location;
}

std::string MinutesText(int minutes)
{
    return std::to_string(minutes) + " min";
}

std::string ScheduleTable(CRadioController& controller, const std::vector<const CSchedEvent*>& events)
{
    // The cells pushed below must keep the order and number of these headings.
    std::vector<std::vector<std::string>> rows{
        {"#", "Name", "Start", "Duration", "Repeat", "Station", "Actions", "Format", "Location"}};
    int number = 0;
    for (const CSchedEvent* event : events) {
        // An event without a format of its own is listed with the controller's current default, so
        // its row can change when that default does.
        const CodecFormat* format = event->format ? event->format : controller.GetDefaultFormat();
        rows.push_back({std::to_string(++number), event->name, StartText(event->start),
                        MinutesText(event->duration), GetRecurrenceName(event->recurrence),
                        StationText(*controller.GetPreferences(), event->frequency, event->band),
                        ActionsText(*event), FormatName(controller, format), LocationText(*event)});
    }
    return FormatTable(rows);
}

std::string RecordingsTable(CRadioController& controller, const std::vector<const CSchedEvent*>& records)
{
    std::vector<std::vector<std::string>> rows{{"#", "Name", "Start", "Duration", "Station", "Size", "File"}};
    int number = 0;
    // Numbers follow the order of the vector, which is not sorted here. The pointers must not be
    // null.
    for (const CSchedEvent* record : records) {
        rows.push_back({std::to_string(++number), record->name, StartText(record->start),
                        MinutesText(record->duration),
                        StationText(*controller.GetPreferences(), record->frequency, record->band),
                        SizeText(FileSize(record->location)), record->location});
    }
    return FormatTable(rows);
}

} // namespace korvo::ctl
