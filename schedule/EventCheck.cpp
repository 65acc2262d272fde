#include "schedule/EventCheck.h"

#include "platform/Band.h"
#include "platform/NewFileCheck.h"
#include "schedule/RecordedList.h"
#include "schedule/SchedEvent.h"
#include "settings/IniFile.h"

#include <algorithm>
#include <cstdio>

namespace korvo {

namespace {

std::string BandRangeText(Band band)
{
    char text[80];
    if (IsFmBand(band))
        std::snprintf(text, sizeof text, "the FM band (%.1f-%.1f MHz)", BandMinKHz(band) / 1000.0,
                      BandMaxKHz(band) / 1000.0);
    else
        std::snprintf(text, sizeof text, "the %s band (%d-%d kHz)", GetBandName(band), BandMinKHz(band),
                      BandMaxKHz(band));
    return text;
}

bool HasControlCharacter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

} // namespace

std::string CheckEvent(const CSchedEvent& event, IScheduleHost& host)
{
    if (event.start < kEarliestStart || event.start > kLatestStart)
        return "The start must lie between 1970 and 9999.";
    if (event.duration < 1 || event.duration > kMaxEventMinutes)
        return "The duration must be between 1 minute and 7 days (" + std::to_string(kMaxEventMinutes) +
               " minutes).";
    if (!IsInBand(event.band, event.frequency))
        return "The frequency lies outside " + BandRangeText(event.band) + ".";
    // Either would break the event's line in Schedule.ini.
    if (HasControlCharacter(event.name) || HasControlCharacter(event.location))
        return "The name and the location must not contain line breaks or other control characters.";
    CSchedEvent probe(event); // the path and the line fill in fields; the event stays as it is
    if (probe.record) {
        const std::string path = probe.GetRecordingPath(host);
        if (path.empty())
            return probe.recordingProblem;
        if (std::string problem = WhyFileCannotBeCreated(path); !problem.empty())
            return problem;
        probe.location = path; // as the recorded list will store it
    }
    // Schedule.ini drops a line its reader cannot take whole; the record's
    // line is the longer of the two.
    const std::size_t lineLength =
        std::string(CRecordedList::kKey).size() + 2 + probe.FormatLine(host).size();
    if (lineLength > CIniFile::kMaxLineLength)
        return "The name and the location are too long to be stored.";
    return {};
}

} // namespace korvo
