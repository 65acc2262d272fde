#include "audio/CodecFormat.h"
#include "schedule/SchedEvent.h"
#include "schedule/ScheduleHost.h"
#include "settings/IniTuple.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace korvo {

namespace {

// Quoted texts are written without escaping and every double quote switches
// quoting when the line is read back, so one inside a text would lose the
// event at the next start. It is written as a single quote instead.
std::string Quotable(std::string text)
{
    for (char& c : text) {
        if (c == '"')
            c = '\'';
    }
    return text;
}

} // namespace

std::string CSchedEvent::FormatLine(IScheduleHost& host)
{
    if (!format)
        format = host.GetDefaultFormat();
    const std::string description = format ? format->description : std::string();

    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "%" PRId64 ", %d, %d, %d, %d, %s, %d, %d, %d", start, reserved,
                  duration, presetIndex, recurrence, GetBandName(band), frequency, mute ? 1 : 0,
                  record ? 1 : 0);
    char flags[40];
    std::snprintf(flags, sizeof flags, "%d, %d", broadcast ? 1 : 0, locationIndex);

    std::string line;
    line.reserve(64 + name.size() + description.size() + location.size());
    line += "(\"";
    line += Quotable(name);
    line += "\", ";
    line += numbers;
    line += ", \"";
    line += Quotable(description);
    line += "\", ";
    line += flags;
    line += ", \"";
    line += Quotable(location);
    line += "\")";
    return line;
}

bool CSchedEvent::ParseLine(const std::string& value, IScheduleHost& host)
{
    const CIniTuple tuple(value);
    std::string text;
    int n = 0;

    if (!tuple.GetStringAt(0, name))
        return false;
    // Start times are 64-bit here, so they are read wider than atoi would.
    if (!tuple.GetStringAt(1, text))
        return false;
    start = std::strtoll(text.c_str(), nullptr, 10);
    if (start < kEarliestStart || start > kLatestStart)
        return false;
    if (!tuple.GetIntAt(2, reserved) || !tuple.GetIntAt(3, duration) || !tuple.GetIntAt(4, presetIndex) ||
        !tuple.GetIntAt(5, recurrence))
        return false;
    duration = std::clamp(duration, 0, kMaxEventMinutes);
    if (!tuple.GetStringAt(6, text))
        return false;
    band = ParseBandName(text);
    if (!tuple.GetIntAt(7, frequency))
        return false;
    if (!IsInBand(band, frequency))
        frequency = BandDefaultKHz(band);
    if (!tuple.GetIntAt(8, n))
        return false;
    mute = n != 0;
    if (!tuple.GetIntAt(9, n))
        return false;
    record = n != 0;
    if (!tuple.GetStringAt(10, text))
        return false;
    format = host.FindFormat(text);
    if (!tuple.GetIntAt(11, n))
        return false;
    broadcast = n != 0;
    if (!tuple.GetIntAt(12, locationIndex))
        return false;
    return tuple.GetStringAt(13, location);
}

} // namespace korvo
