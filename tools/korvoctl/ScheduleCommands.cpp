// schedule list|add|remove, recordings list|remove, and formats.
#include "app/RadioController.h"
#include "platform/Clock.h"
#include "schedule/EventCheck.h"
#include "schedule/SchedEvent.h"
#include "tools/korvoctl/Commands.h"
#include "tools/korvoctl/EventLength.h"
#include "tools/korvoctl/EventText.h"
#include "tools/korvoctl/FormatMatch.h"
#include "tools/korvoctl/Output.h"
#include "tools/korvoctl/Recovery.h"
#include "tools/korvoctl/ScheduleSession.h"
#include "tools/korvoctl/Values.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace korvo::ctl {
namespace {

using Access = ScheduleSession::Access;

// Loads the schedule; prints the error and gives its exit code on failure.
// A recording that Korvo or korvoctl left unfinished when it died is then
// repaired and filed before the schedule or the recorded list is shown or
// changed, and the user is told once (it is listed from then on). That
// happens only while this program holds the schedule: otherwise the
// recording may still be going on.
int LoadSchedule(ScheduleSession& schedule, CRadioController& controller)
{
    std::string error;
    const ExitCode code = schedule.Load(error);
    if (code != kExitOk) {
        PrintError(error);
        return code;
    }
    // The order of these tests matters. Nothing is recovered unless the lock is held, and a
    // read-only store is opened for writing only once a recording has been recovered, so a plain
    // listing leaves Schedule.ini alone. Recovery is told not to save by itself because Save on a
    // store still read-only reports success without writing anything. A failed write is printed
    // but does not fail the command.
    if (schedule.HoldsSchedule() && RecoverInterruptedRecording(schedule, controller, false) &&
        (!schedule.AllowWrites() || !schedule.Save()))
        PrintError("could not write " + schedule.Path() + "; the recording is not in the recorded list.");
    return kExitOk;
}

// Callers change the schedule in memory first and print their success line only after this returns
// kExitOk, so the user is not told of a change that did not reach the disk.
int SaveSchedule(ScheduleSession& schedule)
{
    if (schedule.Save())
        return kExitOk;
    PrintError("could not write " + schedule.Path() + "; nothing was changed on disk.");
    return kExitFailure;
}

// Gives the scheduler's own events in its order, not copies. ScheduleList and ScheduleRemove both
// use this order, so a number read from the listing selects the same event as long as the schedule
// has not changed in between. The pointers must not be used after their event is deleted.
std::vector<CSchedEvent*> Events(CScheduler& scheduler)
{
    std::vector<CSchedEvent*> events;
    for (CSchedEvent* e = scheduler.GetFirstEvent(); e; e = scheduler.GetNextEvent(e))
        events.push_back(e);
    return events;
}

// The same for the recorded list: RecordingsList and RecordingsRemove share this order, and the
// pointers still belong to the list.
std::vector<CSchedEvent*> Records(CRecordedList& list)
{
    std::vector<CSchedEvent*> records;
    for (CSchedEvent* r = list.GetFirstRecord(); r; r = list.GetNextRecord(r))
        records.push_back(r);
    return records;
}

// A vector of pointers does not convert to a vector of const pointers, so the table functions get
// a new one built element by element. The entries themselves are not copied.
std::vector<const CSchedEvent*> Constant(const std::vector<CSchedEvent*>& entries)
{
    return {entries.begin(), entries.end()};
}

// The entry `key` names: its number in the listing (from 1), else the one
// entry whose name (or file) it is. Null with `code` set otherwise.
CSchedEvent* Select(const std::vector<CSchedEvent*>& entries, const std::string& key, const char* what,
                    int& code)
{
    // A key that reads as a count is only ever a number. With three entries, "3" gives entries[2],
    // while "4" is reported as not found and is not tried as a name. An entry whose name is itself
    // such a number has to be selected by its position.
    if (const auto number = ParseCount(key)) {
        if (*number >= 1 && *number <= static_cast<std::int64_t>(entries.size()))
            return entries[static_cast<std::size_t>(*number - 1)];
        PrintError(std::string("there is no ") + what + " number " + key + ".");
        code = kExitNotFound;
        return nullptr;
    }
    std::vector<CSchedEvent*> named;
    // Names and files are compared whole and with case. An entry that matches by both name and
    // location is still counted once.
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(named),
                 [&key](const CSchedEvent* e) { return e->name == key || e->location == key; });
    // The callers remove what is returned, so a name shared by several entries must not fall back
    // to the first of them.
    if (named.size() == 1)
        return named.front();
    if (named.empty()) {
        PrintError(std::string("there is no ") + what + " named '" + key + "'.");
        code = kExitNotFound;
    } else {
        PrintError(std::to_string(named.size()) + " " + what + "s are named '" + key +
                   "'; give its number instead.");
        // An ambiguous name is a usage error, not a missing entry: the same command works once the
        // number is given.
        code = kExitUsage;
    }
    return nullptr;
}

// A name or path that Schedule.ini can hold: its quoted items end at a double
// quote, and a line break would end the line.
bool StorableText(const std::string& text)
{
    // Taking each character as unsigned char matters, since std::iscntrl is undefined for the
    // negative values that bytes of non-ASCII text can have as plain char. Empty text passes here,
    // so MakeEvent tests the name for that itself.
    return std::none_of(text.begin(), text.end(),
                        [](unsigned char c) { return c == '"' || std::iscntrl(c); });
}

// A station by frequency ("98.7", "1000" with --band) or by preset name.
bool ChooseStation(CRadioController& controller, const std::string& text, const std::string& band,
                   CSchedEvent& event, std::string& error)
{
    CPreferences& preferences = *controller.GetPreferences();
    // Whether the text parses as a decimal decides the branch, so a preset whose name is a number
    // cannot be chosen by that name. In the preset branch the band comes from the preset and
    // `band` is not looked at.
    if (!ParseDecimal(text)) {
        // If several presets share the name, the one with the lowest index is taken.
        for (int i = 0; i < CPreferences::kPresetCount; ++i) {
            const Preset* preset = preferences.GetPreset(i);
            if (preset && preset->mnemonic == text) {
                event.band = preset->band;
                event.frequency = preset->frequency;
                event.presetIndex = i;
                return true;
            }
        }
        error = "'" + text + "' is neither a frequency nor the name of a preset";
        return false;
    }
    // Here `band` counts, and a failure leaves it to ParseStation to fill `error`, which MakeEvent
    // relies on to notice the failure.
    const auto station = ParseStation(text, band, error);
    if (!station)
        return false;
    event.band = station->band;
    event.frequency = station->kHz;
    event.presetIndex = FindPreset(preferences, station->kHz, station->band);
    return true;
}

// What the command line of "schedule add" gave, still as text. An empty optional means that the
// option was not given; MakeEvent then applies the default, such as "music" for the location and
// "none" for the repeat.
struct AddRequest {
    std::optional<std::string> name, start, duration, repeat, station, band, format, location;
    bool noRecord = false, broadcast = false, mute = false, force = false;
};

// Takes every option that the command knows before the caller runs FinishArguments, and judges
// none of the values. A new option has to be taken here too, or it is still among the arguments
// when they are checked.
AddRequest TakeAddRequest(ArgReader& args)
{
    AddRequest r;
    r.name = args.TakeOption("--name");
    r.start = args.TakeOption("--start");
    r.duration = args.TakeOption("--duration");
    r.repeat = args.TakeOption("--repeat");
    r.station = args.TakeOption("--station");
    r.band = args.TakeOption("--band");
    r.format = args.TakeOption("--format");
    r.location = args.TakeOption("--location");
    r.noRecord = args.TakeFlag("--no-record");
    r.broadcast = args.TakeFlag("--broadcast");
    r.mute = args.TakeFlag("--mute");
    r.force = args.TakeFlag("--force");
    return r;
}

// The event the request describes; null after printing what is wrong.
std::unique_ptr<CSchedEvent> MakeEvent(CRadioController& controller, std::int64_t now, const AddRequest& r)
{
    // Each failure in this function has already been printed when null is returned, so ScheduleAdd
    // just returns kExitUsage.
    if (!r.name || !r.start || !r.station) {
        UsageError("schedule add needs --name, --start and --station");
        return nullptr;
    }
    const auto start = ParseStart(*r.start, now);
    if (!start) {
        UsageError("'" + *r.start + "' is not a start time (YYYY-MM-DD HH:MM, HH:MM or now)");
        return nullptr;
    }
    // The length set by the constructor stays in force unless --duration is given.
    auto event = std::make_unique<CSchedEvent>(*start);
    event->name = *r.name;
    const Location location = ParseLocation(r.location.value_or("music"));
    event->locationIndex = location.index;
    event->location = location.path;
    if (event->name.empty() || !StorableText(event->name) || !StorableText(event->location)) {
        UsageError("names and locations must not be empty or hold double quotes or control characters");
        return nullptr;
    }
    if (r.duration) {
        std::string why;
        // The result is in minutes, the unit of CSchedEvent::duration: both 1h30m and 1:30 give
        // 90.
        const auto minutes = ParseEventLength(*r.duration, why);
        if (!minutes) {
            UsageError("--duration '" + *r.duration + "' is not a length: " + why +
                       ". Give minutes (90, 90m), hours and minutes (1h30m, 1:30) or hours (2 hours).");
            return nullptr;
        }
        event->duration = *minutes;
    }
    const auto repeat = ParseRepeat(r.repeat.value_or("none"));
    std::string error;
    // The chain stops at the first problem, and an empty `error` after it means that all went
    // well. The branch for ChooseStation has no statement because that function sets `error`
    // itself. The last condition also stores the format in the event, and a null result there
    // means the name is unknown.
    if (!repeat)
        error = "--repeat is none, daily, weekly or monthly";
    else if (!ChooseStation(controller, *r.station, r.band.value_or(""), *event, error))
        ;
    else if (r.format && !(event->format = FindFormatByName(controller, *r.format)))
        error = "unknown format '" + *r.format + "' (see 'korvoctl formats')";
    if (!error.empty()) {
        UsageError(error);
        return nullptr;
    }
    // Reading the optional is valid here: a missing repeat has set `error` above and returned.
    event->recurrence = *repeat;
    event->record = !r.noRecord;
    event->broadcast = r.broadcast;
    event->mute = r.mute;
    return event;
}

int ScheduleList(Context& context, ArgReader& args)
{
    if (const int bad = FinishArguments(args))
        return bad;
    // Read-only access lets the listing work while a running Korvo holds the schedule, because
    // Lock then succeeds whether or not it gets the lock.
    ScheduleSession schedule(context.Controller(), context.TheClock(), Access::ReadOnly);
    if (const int failed = LoadSchedule(schedule, context.Controller()))
        return failed;
    const auto events = Events(schedule.Scheduler());
    if (events.empty())
        PrintLine("Next Event: none");
    else
        std::fputs(ScheduleTable(context.Controller(), Constant(events)).c_str(), stdout);
    // Events of the last week whose whole time passed while the computer slept.
    for (const auto& missed : schedule.Scheduler().GetMissedEvents())
        PrintLine("Missed: " + missed->name + ", " + StartText(missed->start) + ", " +
                  EventLengthText(missed->duration) + " (the computer was asleep for its whole time)");
    return kExitOk;
}

int ScheduleAdd(Context& context, ArgReader& args)
{
    const AddRequest request = TakeAddRequest(args);
    if (const int bad = FinishArguments(args))
        return bad;
    CRadioController& controller = context.Controller();
    // The event is built before the session exists, so a mistyped command is refused without
    // taking the lock or loading the schedule.
    auto event = MakeEvent(controller, context.TheClock().now(), request);
    if (!event)
        return kExitUsage;
    ScheduleSession schedule(controller, context.TheClock(), Access::Writable);
    if (const int failed = LoadSchedule(schedule, context.Controller()))
        return failed;
    // This check needs the session's host, so it comes after loading. Returning here leaves the
    // new event out of the schedule.
    if (const std::string problem = CheckEvent(*event, schedule.Host()); !problem.empty())
        return UsageError(problem);
    // Searched before AddEvent, while the new event is not yet part of the schedule. Without
    // --force an overlap ends the command with its own exit code; with it, the same text becomes a
    // warning and the event is added.
    if (const CSchedEvent* other = schedule.Scheduler().FindOverlap(*event)) {
        const std::string text = "Event '" + event->name + "' overlaps event '" + other->name + "'.";
        if (!request.force) {
            PrintError(text + " Use --force to add it anyway.");
            return kExitOverlap;
        }
        PrintError("warning: " + text);
    }
    // The description and the length are copied now because the move into AddEvent leaves `event`
    // null, and both are needed for the closing message.
    const std::string description = event->Describe(schedule.Host());
    const std::int32_t minutes = event->duration;
    // A refusal comes back before SaveSchedule is reached, so this command does not save after it.
    if (!schedule.Scheduler().AddEvent(std::move(event))) {
        PrintError("the event is already over and does not repeat; it was not added.");
        return kExitUsage;
    }
    if (const int failed = SaveSchedule(schedule))
        return failed;
    PrintLine("Added. " + Tidy(description) + ", for " + EventLengthText(minutes) + ".");
    return kExitOk;
}

int ScheduleRemove(Context& context, ArgReader& args)
{
    const auto key = args.TakePositional();
    if (!key)
        return UsageError("schedule remove needs the event's number or name (see 'korvoctl schedule list')");
    if (const int bad = FinishArguments(args))
        return bad;
    ScheduleSession schedule(context.Controller(), context.TheClock(), Access::Writable);
    if (const int failed = LoadSchedule(schedule, context.Controller()))
        return failed;
    int code = kExitOk;
    // Select sets `code` only when it returns null, so the initial kExitOk is never returned from
    // the early exit below.
    CSchedEvent* event = Select(Events(schedule.Scheduler()), *key, "event", code);
    if (!event)
        return code;
    // Described before the deletion, since `event` must not be used after it.
    const std::string description = event->Describe(schedule.Host());
    schedule.Scheduler().DeleteEvent(event);
    if (const int failed = SaveSchedule(schedule))
        return failed;
    PrintLine("Removed. " + Tidy(description));
    return kExitOk;
}

int RecordingsList(Context& context, ArgReader& args)
{
    if (const int bad = FinishArguments(args))
        return bad;
    ScheduleSession schedule(context.Controller(), context.TheClock(), Access::ReadOnly);
    if (const int failed = LoadSchedule(schedule, context.Controller()))
        return failed;
    const auto records = Records(schedule.Recordings());
    if (records.empty())
        PrintLine("No recordings.");
    else
        std::fputs(RecordingsTable(context.Controller(), Constant(records)).c_str(), stdout);
    return kExitOk;
}

int RecordingsRemove(Context& context, ArgReader& args)
{
    const bool deleteFile = args.TakeFlag("--delete-file");
    const auto key = args.TakePositional();
    if (!key)
        return UsageError("recordings remove needs the recording's number, name or file");
    if (const int bad = FinishArguments(args))
        return bad;
    // Writable access fails with an error when another Korvo holds the schedule, unlike the
    // listing, so the list is not changed under a running program.
    ScheduleSession schedule(context.Controller(), context.TheClock(), Access::Writable);
    if (const int failed = LoadSchedule(schedule, context.Controller()))
        return failed;
    int code = kExitOk;
    CSchedEvent* record = Select(Records(schedule.Recordings()), *key, "recording", code);
    if (!record)
        return code;
    // Copied because the record leaves the list in the next step, and the path is still needed for
    // the messages and for the check of the file.
    const std::string path = record->location;
    schedule.Recordings().Remove(record, deleteFile);
    if (const int failed = SaveSchedule(schedule))
        return failed;
    PrintLine("Removed " + path + " from the recorded list" + (deleteFile ? " and deleted the file." : "."));
    // With the error code, exists() reports a failure instead of throwing. A file that cannot be
    // examined counts as absent and gives no warning, and a file left behind does not change the
    // exit code.
    std::error_code ec;
    if (deleteFile && std::filesystem::exists(path, ec))
        PrintError("warning: " + path + " could not be deleted.");
    return kExitOk;
}

// Dispatches "<group> <action> ...".
using Action = int (*)(Context&, ArgReader&);
// The first positional word picks the action, which then reads the rest from the same `args`. This
// is how ScheduleRemove gets the event's key as its own first positional.
int Dispatch(Context& context, ArgReader& args, const char* group,
             std::initializer_list<std::pair<const char*, Action>> actions)
{
    const auto word = args.TakePositional();
    for (const auto& [name, action] : actions) {
        if (word && *word == name)
            return action(context, args);
    }
    // A missing word and an unknown one both end here. The list is built from the table, so for
    // the schedule group it reads "list, add, remove" and follows the table when an action is
    // added.
    std::string names;
    for (const auto& entry : actions)
        names += (names.empty() ? "" : ", ") + std::string(entry.first);
    return UsageError(std::string(group) + " needs one of: " + names);
}

} // namespace

int RunScheduleCommand(Context& context, ArgReader& args)
{
    return Dispatch(context, args, "schedule",
                    {{"list", ScheduleList}, {"add", ScheduleAdd}, {"remove", ScheduleRemove}});
}

int RunRecordingsCommand(Context& context, ArgReader& args)
{
    return Dispatch(context, args, "recordings", {{"list", RecordingsList}, {"remove", RecordingsRemove}});
}

// Needs only the preferences and no ScheduleSession, so it neither takes the lock nor reads the
// schedule.
int RunFormats(Context& context, ArgReader& args)
{
    if (const int bad = FinishArguments(args))
        return bad;
    CRadioController& controller = context.Controller();
    CPreferences& preferences = *controller.GetPreferences();
    const std::string instant = preferences.GetInstRecordFmt();
    // The first row holds the headings. The third column has none, as it only carries the mark of
    // the instant recording format.
    std::vector<std::vector<std::string>> rows{{"Name", "Format", ""}};
    for (const RecordFormat& f : OfferedFormats(preferences)) {
        // A format that is offered but that the controller does not find by its description is
        // left out of the listing.
        if (!controller.FindFormat(f.description))
            continue;
        rows.push_back(
            {f.mnemonic, Tidy(f.description), f.mnemonic == instant ? "(instant recordings)" : ""});
    }
    std::fputs(FormatTable(rows).c_str(), stdout);
    return kExitOk;
}

} // namespace korvo::ctl
