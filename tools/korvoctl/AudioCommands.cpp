// listen, record and broadcast: the radio stays open until a time limit or Ctrl-C.
#include "app/RadioController.h"
#include "platform/Clock.h"
#include "schedule/SchedEvent.h"
#include "tools/korvoctl/Commands.h"
#include "tools/korvoctl/LiveRun.h"
#include "tools/korvoctl/Output.h"
#include "tools/korvoctl/PortProbe.h"
#include "tools/korvoctl/ScheduleSession.h"
#include "tools/korvoctl/Values.h"

#include <filesystem>
#include <unistd.h>

namespace korvo::ctl {
namespace {

constexpr int kChosenFileLocation = 3;

std::string CurrentStation(CRadioController& controller)
{
    return StationText(*controller.GetPreferences(), controller.GetFrequency(), controller.GetBand());
}

// Opens radio and audio; on failure prints why and gives the exit code.
int OpenWithAudio(Context& context)
{
    const auto opened = context.Radio().Open(false);
    if (opened.code != kExitOk)
        PrintError(opened.message);
    return opened.code;
}

// Why a recording or broadcast did not start, as an exit code.
int StartFailure(CRadioController& controller, bool broadcast, const std::string& message)
{
    const std::uint32_t port = controller.GetBroadcastPort();
    if (broadcast && IsPortInUse(port)) {
        PrintError("the broadcast port " + std::to_string(port) + " is in use by another program.");
        return kExitPortInUse;
    }
    PrintError(message);
    return kExitRecordingFailed;
}

std::string HostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0])
        return "localhost";
    return name;
}

// The format a recording uses: the one asked for, else the preference
// "InstRecordFmt" (the engine's default when it names no known format),
// so the file gets the extension of what is recorded. False when the one
// asked for is unknown.
bool ChooseFormat(CRadioController& controller, const std::optional<std::string>& asked,
                  const CodecFormat*& format)
{
    if (asked) {
        format = FindFormatByName(controller, *asked);
        return format != nullptr;
    }
    CPreferences& preferences = *controller.GetPreferences();
    format = controller.FindFormat(preferences.GetFormatDescription(preferences.GetInstRecordFmt()));
    if (!format)  // an older file's "High" names no format: the engine records in its default
        format = controller.GetDefaultFormat();
    return true;
}

// The record of an instant recording, as the main window makes it: named
// "InstRecord", on the current station, starting now.
std::unique_ptr<CSchedEvent> MakeInstantEvent(CRadioController& controller, const CodecFormat* format,
                                              const Location& location)
{
    auto event = std::make_unique<CSchedEvent>(SystemClock().now());
    event->name = "InstRecord";
    event->locationIndex = location.index;
    event->location = location.path;
    event->band = controller.GetBand();
    event->frequency = controller.GetFrequency();
    event->presetIndex = controller.GetCurrentPreset();
    event->format = format;
    return event;
}

// `path` with "_2", "_3"... before its extension, the first that names no
// file yet.
std::string UnusedPath(const std::string& path)
{
    const std::filesystem::path original(path);
    const std::string stem = (original.parent_path() / original.stem()).string();
    const std::string extension = original.extension().string();
    std::error_code ec;
    std::string candidate = path;
    for (int n = 2; std::filesystem::exists(candidate, ec); ++n)
        candidate = stem + "_" + std::to_string(n) + extension;
    return candidate;
}

// Minutes of a recording as the recorded list keeps them: a remainder above
// 29 seconds counts as a minute.
std::int32_t RoundedMinutes(std::int64_t seconds)
{
    return static_cast<std::int32_t>(seconds / 60 + (seconds % 60 > 29 ? 1 : 0));
}

struct RecordRequest {
    std::optional<std::int64_t> limitMs;
    std::optional<std::string> format;
    std::optional<std::string> output;
    bool broadcast = false;
};

class InstantRecording {
public:
    InstantRecording(Context& context, ScheduleSession& schedule)
        : context_(context), controller_(context.Controller()), schedule_(schedule)
    {
    }

    int Start(const RecordRequest& request, const CodecFormat* format, const Location& location)
    {
        event_ = MakeInstantEvent(controller_, format, location);
        controller_.SetAttribute("Author", "Korvo");
        controller_.SetAttribute("Title", event_->name);
        controller_.SetAttribute("Description", event_->Describe(schedule_.Host()));
        path_ = event_->GetRecordingPath(schedule_.Host());
        // The name has the minute in it: a second recording within the same
        // minute would overwrite the first. It gets a name of its own
        // instead (kept as a chosen file, so the record keeps it too).
        if (!request.output && path_ != UnusedPath(path_)) {
            path_ = UnusedPath(path_);
            event_->locationIndex = kChosenFileLocation;
            event_->location = path_;
        }
        if (Failed(controller_.StartRecording(path_, format, request.broadcast)))
            return StartFailure(controller_, request.broadcast,
                                "Unknown Error.\nUnable to start recording (into " + path_ + ").");
        if (controller_.GetPreferences()->GetInstRecSrc() == 0)
            controller_.SetPositionPercent(99.5);
        PrintLine("Recording " + CurrentStation(controller_) + " to " + path_);
        if (request.broadcast)
            PrintLine("Broadcasting on http://" + HostName() + ":" +
                      std::to_string(controller_.GetBroadcastPort()) + "/");
        PrintLine("Press Ctrl-C to stop.");
        return kExitOk;
    }

    int Run(std::optional<std::int64_t> limitMs)
    {
        LiveRun::Hooks hooks;
        hooks.progress = [this](std::int64_t elapsed) {
            return "Recording: " + ElapsedText(elapsed) + " elapsed, " + SizeText(FileSize(path_));
        };
        hooks.running = [this] { return controller_.IsRecording(); };
        hooks.failure = "the recording stopped: " + path_ + " could not be written (is the disk full?).";
        return LiveRun(context_, limitMs, std::move(hooks)).Run();
    }

    // Ends the recording and files it in the recorded list.
    void Finish()
    {
        controller_.EndRecording(true);
        const std::int64_t seconds = SystemClock().now() - event_->start;
        event_->duration = RoundedMinutes(seconds);
        CSchedEvent* record = schedule_.Recordings().Add(std::move(event_));
        const bool saved = schedule_.Save();
        PrintLine("Recorded " + ElapsedText(seconds) + " to " + record->location + " (" +
                  SizeText(FileSize(record->location)) + ")");
        if (!saved)
            PrintError("could not write " + schedule_.Path() +
                       "; the recording is not in the recorded list.");
    }

private:
    Context& context_;
    CRadioController& controller_;
    ScheduleSession& schedule_;
    std::unique_ptr<CSchedEvent> event_;
    std::string path_;
};

} // namespace

int RunListen(Context& context, ArgReader& args)
{
    const auto limitMs = TakeDuration(args);
    if (const int bad = FinishArguments(args))
        return bad;
    if (const int failed = OpenWithAudio(context))
        return failed;
    CRadioController& controller = context.Controller();
    PrintLine("Listening to " + CurrentStation(controller) + ". Press Ctrl-C to stop.");
    LiveRun::Hooks hooks;
    hooks.progress = [](std::int64_t elapsed) { return "Listening: " + ElapsedText(elapsed); };
    const int code = LiveRun(context, limitMs, std::move(hooks)).Run();
    context.Radio().Close();
    return code;
}

int RunRecord(Context& context, ArgReader& args)
{
    RecordRequest request;
    request.limitMs = TakeDuration(args);
    request.format = args.TakeOption("--format");
    request.output = args.TakeOption("--output");
    request.broadcast = args.TakeFlag("--broadcast");
    if (const int bad = FinishArguments(args))
        return bad;

    CRadioController& controller = context.Controller();
    const CodecFormat* format = nullptr;
    if (!ChooseFormat(controller, request.format, format))
        return UsageError("unknown format '" + *request.format + "' (see 'korvoctl formats')");
    Location location{controller.GetPreferences()->GetInstRecordLoc(), {}};
    if (request.output)
        location = {kChosenFileLocation, ParseLocation(*request.output).path};
    else if (location.index == kChosenFileLocation)
        return UsageError("the instant-recording location is \"Browse...\" (a file chosen each time): "
                          "give the file with --output FILE");

    context.Loop().CatchInterrupts(); // from here a Ctrl-C ends with a finished file
    ScheduleSession schedule(controller, ScheduleSession::Access::Writable);
    std::string error;
    if (const ExitCode busy = schedule.Load(error)) {
        PrintError(error);
        return busy;
    }
    if (const int failed = OpenWithAudio(context))
        return failed;
    InstantRecording recording(context, schedule);
    int code = recording.Start(request, format, location);
    if (code == kExitOk) {
        code = recording.Run(request.limitMs);
        recording.Finish();
    }
    context.Radio().Close();
    return code;
}

int RunBroadcast(Context& context, ArgReader& args)
{
    const auto limitMs = TakeDuration(args);
    const auto formatName = args.TakeOption("--format");
    const auto portText = args.TakeOption("--port");
    if (const int bad = FinishArguments(args))
        return bad;
    const auto port = portText ? ParseCount(*portText) : std::optional<std::int64_t>();
    if (portText && (!port || *port < 1 || *port > 65535))
        return UsageError("--port needs a TCP port number (1-65535)");

    CRadioController& controller = context.Controller();
    const CodecFormat* format = formatName ? FindFormatByName(controller, *formatName) : nullptr;
    if (formatName && !format)
        return UsageError("unknown format '" + *formatName + "' (see 'korvoctl formats')");
    if (const int failed = OpenWithAudio(context))
        return failed;
    if (port) // for this run only: the stored BroadcastPort stays
        controller.CAudioEngine::SetBroadcastPort(static_cast<std::uint32_t>(*port));

    const std::string station = CurrentStation(controller);
    controller.SetAttribute("Author", "Korvo");
    controller.SetAttribute("Title", station);
    controller.SetAttribute("Description", "Korvo broadcast of " + station);
    if (Failed(controller.StartBroadcast(format))) {
        const int code = StartFailure(controller, true, "Unable to start the broadcast.");
        context.Radio().Close();
        return code;
    }
    PrintLine("Broadcasting " + station + " on http://" + HostName() + ":" +
              std::to_string(controller.GetBroadcastPort()) + "/ (" +
              FormatName(controller, controller.GetCurrentFormat()) + "). Press Ctrl-C to stop.");
    LiveRun::Hooks hooks;
    hooks.progress = [](std::int64_t elapsed) {
        return "Broadcasting: " + ElapsedText(elapsed) + " elapsed";
    };
    const int code = LiveRun(context, limitMs, std::move(hooks)).Run();
    controller.EndRecording(true);
    context.Radio().Close();
    return code;
}

} // namespace korvo::ctl
