// listen, record and broadcast: the radio stays open until a time limit or Ctrl-C.
#include "app/RadioController.h"
#include "app/RecordLocation.h"
#include "audio/CodecFormat.h"
#include "audio/EngineErrors.h"
#include "audio/RecordingLength.h"
#include "core/KorvoCore.h"
#include "schedule/InstantRecording.h"
#include "schedule/SchedEvent.h"
#include "tools/korvoctl/BufferSaveServer.h"
#include "tools/korvoctl/Commands.h"
#include "tools/korvoctl/IcecastOption.h"
#include "tools/korvoctl/LiveRun.h"
#include "tools/korvoctl/Output.h"
#include "tools/korvoctl/PortProbe.h"
#include "tools/korvoctl/RecordOutput.h"
#include "tools/korvoctl/Recovery.h"
#include "tools/korvoctl/ScheduleSession.h"
#include "tools/korvoctl/Values.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <unistd.h>

namespace korvo::ctl {
namespace {

// The preference value for a location picked anew for each recording. RunRecord cannot ask for a
// file, so with this setting it insists on --output.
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

// Why a recording or broadcast did not start (`hr`, the controller's
// answer), as an exit code.
int StartFailure(CRadioController& controller, bool broadcast, HResult hr, const std::string& message)
{
    // Goes from the most specific reason to the least: the engine's own description, then a busy
    // port, then the caller's general message. The port is probed only for a broadcast, and only
    // after the start has failed.
    if (const char* reason = DescribeEngineError(hr)) {
        PrintError(reason);
        return kExitRecordingFailed;
    }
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
    // The buffer is zeroed and its last byte is kept out of the call, so the name is terminated
    // even when it is cut short.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0])
        return "localhost";
    return name;
}

// The format asked for by name: true with `format` set (null when none was
// asked for, so the recording takes the preference's); false when the name
// is unknown.
bool ChooseFormat(CRadioController& controller, const std::optional<std::string>& asked,
                  const CodecFormat*& format)
{
    format = asked ? FindFormatByName(controller, *asked) : nullptr;
    return !asked || format;
}

// What the command line asked for. ResolveOutput replaces `output` with the final file name, so
// what it holds depends on whether that has run.
struct RecordRequest {
    std::optional<std::int64_t> limitMs;
    std::optional<std::string> format;
    std::optional<std::string> output; // the file to write, as it will be named
    bool broadcast = false;
    bool force = false;
};

// The format of a file whose extension names `kind` when none was named:
// the instant-recording format, else the engine's default, else the first,
// that records that kind (for ".wav", "WAV Format").
const CodecFormat* FormatOfKind(CRadioController& controller, int kind)
{
    CPreferences& preferences = *controller.GetPreferences();
    for (const CodecFormat* f :
         {FindFormatByName(controller, preferences.GetInstRecordFmt()), controller.GetDefaultFormat()}) {
        if (f && f->kind == kind)
            return f;
    }
    for (const CodecFormat* f = controller.GetFormatList(); f; f = f->next) {
        if (f->kind == kind)
            return f;
    }
    return nullptr;
}

// The format the record button would take: the instant-recording format,
// else the engine's default.
const CodecFormat* InstantFormat(CRadioController& controller)
{
    // An instant-recording name that matches no format falls through to the default, so the result
    // is null only when there is no default either.
    const CodecFormat* chosen = FindFormatByName(controller, controller.GetPreferences()->GetInstRecordFmt());
    return chosen ? chosen : controller.GetDefaultFormat();
}

// For --output: the format follows the file's extension when none was
// named, the file gets the format's extension unless it has it, and an
// existing file is only overwritten with --force. kExitOk, else the error
// was printed.
int ResolveOutput(CRadioController& controller, RecordRequest& request, const CodecFormat*& format)
{
    const std::string asked = ParseLocation(*request.output).path;
    const std::optional<int> kind = KindOfOutput(asked);
    if (!format && kind)
        format = FormatOfKind(controller, *kind);
    if (!format)
        format = InstantFormat(controller);
    if (!format)
        return UsageError("no recording format is available");
    if (kind && *kind != format->kind)
        return UsageError("--output " + asked + " names a " + KindName(*kind) + " file, but the format " +
                          FormatName(controller, format) + " is not");
    request.output = OutputFile(asked, DefaultExtension(format->kind));
    std::error_code ec;
    if (std::filesystem::exists(*request.output, ec) && !request.force) {
        PrintError(*request.output + " exists already; give --force to overwrite it.");
        return kExitFailure;
    }
    return kExitOk;
}

// The main window's instant recording (the core's), with what korvoctl
// prints about it.
class InstantRecording {
public:
    InstantRecording(Context& context, ScheduleSession& schedule)
        : context_(context), controller_(context.Controller()), schedule_(schedule),
          core_({controller_, schedule.Scheduler(), context.TheClock(), schedule.Host(), nullptr, nullptr})
    {
    }

    int Start(const RecordRequest& request, const CodecFormat* format)
    {
        InstantRecordingRequest asked;
        asked.format = format;
        asked.file = request.output.value_or(std::string());
        asked.broadcast = request.broadcast;
        const InstantStartResult started = core_.StartInstantRecording(asked);
        if (!started.problem.empty()) {
            PrintError(started.problem);
            return kExitRecordingFailed;
        }
        if (started.outcome != InstantStart::Started)
            return StartFailure(controller_, request.broadcast, started.result,
                                "Unknown Error.\nUnable to start recording (into " + started.path + ").");
        PrintLine("Recording " + CurrentStation(controller_) + " to " + core_.InstantRecording().Path());
        if (request.broadcast)
            PrintLine("Broadcasting on http://" + HostName() + ":" +
                      std::to_string(controller_.GetBroadcastPort()) + "/");
        PrintLine("Press Ctrl-C to stop.");
        return kExitOk;
    }

    int Run(std::optional<std::int64_t> limitMs)
    {
        const std::string path = core_.InstantRecording().Path();
        LiveRun::Hooks hooks;
        hooks.progress = [path](std::int64_t elapsed) {
            return "Recording: " + ElapsedText(elapsed) + " elapsed, " + SizeText(FileSize(path));
        };
        hooks.running = [this] { return controller_.IsRecording(); };
        hooks.failure = "the recording stopped: " + path +
                        " could not be written (is the disk full, or the file size limit reached?).";
        return LiveRun(context_, limitMs, std::move(hooks)).Run();
    }

    // Ends the recording and files it in the recorded list. A recording
    // that `failed` (its writer gave up, the receiver went) gets no success
    // line: what it kept is named after its error instead.
    void Finish(bool failed)
    {
        std::int64_t seconds = core_.InstantRecording().ElapsedSeconds();
        const CSchedEvent* record = core_.StopInstantRecording();
        if (!record) {
            if (failed)
                PrintError("nothing was recorded.");
            return;
        }
        // The length of what the file holds, not of the time that passed.
        if (const auto audio = RecordingSeconds(record->location))
            seconds = std::llround(*audio);
        const bool saved = schedule_.Save();
        const std::string length = ElapsedText(seconds) + " (" + SizeText(FileSize(record->location)) + ")";
        if (failed)
            PrintError("what was recorded up to then, " + length + ", is kept in " + record->location + ".");
        else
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
    CKorvoCore core_;
};

} // namespace

int RunListen(Context& context, ArgReader& args)
{
    const auto limitMs = TakeDuration(args);
    const bool timeShift = args.TakeFlag("--time-shift");
    if (const int bad = FinishArguments(args))
        return bad;
    CRadioController& controller = context.Controller();
    if (timeShift)
        controller.SetTimeShift(true);
    if (const int failed = OpenWithAudio(context))
        return failed;
    if (!context.Radio().PlaysSound() && !context.Options().soundOff) {
        PrintError("no sound output could be opened: there is nothing to listen on.");
        context.Radio().Close();
        return kExitFailure;
    }
    // With time shift, `korvoctl save` asks this program to keep what was
    // heard; the files join the recorded list when no other copy holds it.
    std::optional<ScheduleSession> schedule;
    std::unique_ptr<BufferSaveServer> saves;
    if (timeShift) {
        schedule.emplace(controller, context.TheClock(), ScheduleSession::Access::ReadOnly);
        std::string error;
        if (schedule->Load(error) == kExitOk)
            schedule->AllowWrites();
        saves = std::make_unique<BufferSaveServer>(context, *schedule, true);
    }
    PrintLine("Listening to " + CurrentStation(controller) + ". Press Ctrl-C to stop.");
    LiveRun::Hooks hooks;
    hooks.progress = [&saves](std::int64_t elapsed) {
        const std::string saving = saves ? saves->Saver().ProgressText() : std::string();
        return "Listening: " + ElapsedText(elapsed) + (saving.empty() ? "" : " | " + saving);
    };
    const int code = LiveRun(context, limitMs, std::move(hooks)).Run();
    if (saves)
        saves->FinishSaving();
    saves.reset();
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
    request.force = args.TakeFlag("--force");
    if (const int bad = FinishArguments(args))
        return bad;

    CRadioController& controller = context.Controller();
    const CodecFormat* format = nullptr;
    if (!ChooseFormat(controller, request.format, format))
        return UsageError("unknown format '" + *request.format + "' (see 'korvoctl formats')");
    if (request.output) {
        if (const int bad = ResolveOutput(controller, request, format))
            return bad;
    }
    if (!request.output && controller.GetPreferences()->GetInstRecordLoc() == kChosenFileLocation)
        return UsageError("the instant-recording location is \"Browse...\" (a file chosen each time): "
                          "give the file with --output FILE");

    context.Loop().CatchInterrupts(); // from here a Ctrl-C ends with a finished file
    ScheduleSession schedule(controller, context.TheClock(), ScheduleSession::Access::Writable);
    std::string error;
    if (const ExitCode busy = schedule.Load(error)) {
        PrintError(error);
        return busy;
    }
    RecoverInterruptedRecording(schedule, controller, true);
    if (const int failed = OpenWithAudio(context))
        return failed;
    InstantRecording recording(context, schedule);
    int code = recording.Start(request, format);
    if (code == kExitOk) {
        code = recording.Run(request.limitMs);
        recording.Finish(code != kExitOk);
    }
    context.Radio().Close();
    return code;
}

int RunBroadcast(Context& context, ArgReader& args)
{
    const auto limitMs = TakeDuration(args);
    const auto formatName = args.TakeOption("--format");
    const auto portText = args.TakeOption("--port");
    const auto icecastUrl = args.TakeOption("--icecast");
    const bool savePassword = args.TakeFlag("--remember");
    if (const int bad = FinishArguments(args))
        return bad;
    // 0: no port given, or one that is no number (refused just below).
    const std::int64_t port = portText ? ParseCount(*portText).value_or(0) : 0;
    if (portText && (port < 1 || port > 65535))
        return UsageError("--port needs a TCP port number (1-65535)");

    CRadioController& controller = context.Controller();
    const CodecFormat* format = formatName ? FindFormatByName(controller, *formatName) : nullptr;
    if (formatName && !format)
        return UsageError("unknown format '" + *formatName + "' (see 'korvoctl formats')");
    if (const int failed = OpenWithAudio(context))
        return failed;
    if (portText) // for this run only: the stored BroadcastPort stays
        controller.CAudioEngine::SetBroadcastPort(static_cast<std::uint32_t>(port));
    if (icecastUrl) {
        if (const int failed = SetUpIcecastRelay(controller, *icecastUrl, savePassword)) {
            context.Radio().Close();
            return failed;
        }
    }

    const std::string station = CurrentStation(controller);
    controller.SetAttribute("Author", "Korvo");
    controller.SetAttribute("Title", station);
    controller.SetAttribute("Description", "Korvo broadcast of " + station);
    if (const HResult hr = controller.StartBroadcast(format); Failed(hr)) {
        const int code = StartFailure(controller, true, hr, "Unable to start the broadcast.");
        context.Radio().Close();
        return code;
    }
    PrintLine("Broadcasting " + station + " on http://" + HostName() + ":" +
              std::to_string(controller.GetBroadcastPort()) + "/ (" +
              FormatName(controller, controller.GetCurrentFormat()) + "). Press Ctrl-C to stop.");
    LiveRun::Hooks hooks;
    hooks.progress = [&controller](std::int64_t elapsed) {
        std::string line = "Broadcasting: " + ElapsedText(elapsed) + " elapsed";
        if (const auto relay = controller.IcecastRelayStatus(); relay.state != CIcecastRelay::State::Off)
            line += "; Icecast " + DescribeRelayStatus(relay);
        return line;
    };
    const int code = LiveRun(context, limitMs, std::move(hooks)).Run();
    controller.EndRecording(true);
    context.Radio().Close();
    return code;
}

} // namespace korvo::ctl
