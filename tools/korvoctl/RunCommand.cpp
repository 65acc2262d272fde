// run: the schedule, headless, until Ctrl-C.
#include "app/RadioController.h"
#include "audio/EngineErrors.h"
#include "core/KorvoCore.h"
#include "notify/Notification.h"
#include "schedule/SchedEvent.h"
#include "tools/korvoctl/BufferSaveServer.h"
#include "tools/korvoctl/Commands.h"
#include "tools/korvoctl/Output.h"
#include "tools/korvoctl/PortProbe.h"
#include "tools/korvoctl/Recovery.h"
#include "tools/korvoctl/ScheduleSession.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <utility>

namespace korvo::ctl {
namespace {

// A start this many seconds after the event's start counts as on time (the
// minute timer ticks one second after the minute).
constexpr std::int64_t kOnTimeSeconds = 5;

// Runs the schedule on the application core, as the main window does, with
// its two timers, and prints what happens: each event's start, its progress
// and its end, the records it files, and the receiver leaving and coming
// back.
class ScheduleRunner final : public CObserver {
public:
    ScheduleRunner(Context& context, ScheduleSession& schedule, bool timeShift)
        : context_(context), controller_(context.Controller()), schedule_(schedule),
          core_({controller_, schedule.Scheduler(), context.TheClock(), schedule.Host(), nullptr, nullptr}),
          timeShift_(timeShift)
    {
        // Nothing tells a headless run of a sleep: the wall clock does.
        core_.Timers().WatchWallClock(true);
        core_.Timers().SetStatusTick([this] {
            core_.OnStatusTimer();
            ShowProgress();
        });
        core_.Timers().SetScheduleTick([this] {
            core_.OnScheduleTimer();
            ShowProgress();
        });
    }

    ~ScheduleRunner() override
    {
        schedule_.Recordings().Detach(this);
        schedule_.Scheduler().Detach(this);
        controller_.Detach(this);
    }

    // Opens the radio and loads the schedule (in this order, so that an
    // event already in progress starts at once); false with `code` set when
    // the run cannot go on.
    bool Start(int& code)
    {
        std::string error;
        if (const ExitCode busy = schedule_.Lock(error)) {
            PrintError(error);
            code = busy;
            return false;
        }
        controller_.Attach(this);
        const auto opened = context_.Radio().Open(false);
        if (opened.code == kExitReceiverBusy || (opened.code != kExitOk && opened.code != kExitNoReceiver)) {
            PrintError(opened.message);
            code = opened.code;
            return false;
        }
        if (opened.code == kExitNoReceiver)
            PrintLine("Korvo not connected. Waiting for the receiver...");
        PrintLine("Running the schedule. Press Ctrl-C to stop.");
        // Attached first: loading starts an event that is in progress.
        schedule_.Scheduler().Attach(this);
        schedule_.Recordings().Attach(this);
        // Before loading: an event still due would start and take its place.
        const bool recovered = RecoverInterruptedRecording(schedule_, controller_, false);
        if (const ExitCode busy = schedule_.Load(error)) {
            PrintError(error);
            code = busy;
            return false;
        }
        if (recovered && !schedule_.Save())
            PrintError("could not write " + schedule_.Path() + ".");
        if (timeShift_)
            controller_.SetTimeShift(true);
        saves_ = std::make_unique<BufferSaveServer>(context_, schedule_, timeShift_);
        if (controller_.IsConnected())
            StartTimers();
        PrintNextEvent();
        return true;
    }

    int Run()
    {
        EventLoop& loop = context_.Loop();
        loop.OnInterrupt([this, &loop](int signal) {
            quitSignal_ = signal;
            loop.Quit(kExitOk);
        });
        const int code = loop.Run();
        if (saves_)
            saves_->FinishSaving();
        saves_.reset();
        Stop();
        return code;
    }

    void Update(CNotification* notification) override
    {
        auto* valued = dynamic_cast<CValueNotification*>(notification);
        const std::int32_t value = valued ? valued->value : 0;
        switch (notification->code) {
        case NotifyCode::DeviceRemoved:
            OnRemoval();
            break;
        case NotifyCode::DeviceArrived:
            OnArrival();
            break;
        case NotifyCode::EventStarting:
            eventBegun_ = true;
            Report("Starting event", value);
            break;
        case NotifyCode::EventMissed:
            OnMissed(value);
            break;
        case NotifyCode::EventStarted:
            OnStarted(value);
            break;
        case NotifyCode::EventFailed:
            progress_.Finish();
            PrintError(StartFailureText(value));
            break;
        case NotifyCode::EventCutShort:
            progress_.Finish();
            PrintLine("Event cut short.");
            break;
        case NotifyCode::EventEnded:
            OnEnded();
            break;
        case NotifyCode::RecordedAdded:
            OnRecorded(value);
            break;
        case NotifyCode::RecordingStopped:
            OnRecordingStopped();
            break;
        default:
            break;
        }
    }

private:
    void StartTimers() { core_.StartTimers(true); }

    // Why the event `id` could not start.
    std::string StartFailureText(std::int32_t id)
    {
        if (const char* reason = DescribeEngineError(schedule_.Scheduler().GetLastStartResult()))
            return reason;
        const CSchedEvent* event = schedule_.Scheduler().FindEvent(id);
        const std::uint32_t port = controller_.GetBroadcastPort();
        if (event && event->broadcast && IsPortInUse(port))
            return "the broadcast port " + std::to_string(port) + " is in use by another program.";
        if (const std::string& reason = schedule_.Scheduler().GetStartFailure(); !reason.empty())
            return reason;
        return "Unable to initialize radio for scheduled event.\nCheck that radio is properly connected.";
    }

    // "Event:  %s -- %s %s -- %d / %d min" with the file's size.
    void ShowProgress()
    {
        CScheduler& scheduler = schedule_.Scheduler();
        const CSchedEvent* event = scheduler.GetRunningEvent();
        if (!event)
            return;
        std::string number, band;
        FormatFrequency(controller_.GetFrequency(), controller_.GetBand(), number, band);
        char text[512];
        std::snprintf(text, sizeof text, "Event:  %s -- %s %s -- %d / %d min", event->name.c_str(),
                      number.c_str(), band.c_str(), scheduler.GetElapsedMinutes(), event->duration);
        std::string line = text;
        if (event->record)
            line += ", " + SizeText(FileSize(event->recordingPath));
        progress_.Show(line, context_.TheClock().now() - event->start);
    }

    void Report(const char* what, std::int32_t id)
    {
        progress_.Finish();
        if (const CSchedEvent* event = schedule_.Scheduler().FindEvent(id))
            PrintLine(std::string(what) + ": " + Tidy(event->Describe(schedule_.Host())));
    }

    void OnStarted(std::int32_t id)
    {
        const CSchedEvent* event = schedule_.Scheduler().FindEvent(id);
        if (!event)
            return;
        std::string what = "Event started";
        if (event->record)
            what += ", recording to " + event->recordingPath;
        if (event->broadcast)
            what += ", broadcasting on port " + std::to_string(controller_.GetBroadcastPort());
        PrintLine(what + ".");
        // Started late (found running at the start, or after a wake-up): it
        // still ends at its scheduled end.
        if (const std::int64_t missed = schedule_.Scheduler().GetMissedSeconds(); missed > kOnTimeSeconds)
            PrintLine("Started " + ElapsedText(missed) +
                      " late: that much of the event is missed; it records "
                      "until its scheduled end.");
        ShowProgress();
    }

    void OnMissed(std::int32_t id)
    {
        progress_.Finish();
        if (const CSchedEvent* missed = schedule_.Scheduler().FindMissed(id))
            PrintError("Event missed: " + Tidy(missed->Describe(schedule_.Host())) +
                       " (its whole time passed while the computer slept).");
    }

    void OnEnded()
    {
        progress_.Finish();
        if (!std::exchange(eventBegun_, false)) { // a missed event left the schedule
            schedule_.Save();
            return;
        }
        PrintLine("Event ended.");
        schedule_.Save(); // the event moved to its next repeat or is gone
        PrintNextEvent();
    }

    // The engine ended the running event's recording by itself (a full
    // disk): the event ends there, with the part recorded filed.
    void OnRecordingStopped()
    {
        const CSchedEvent* running = schedule_.Scheduler().GetRunningEvent();
        if (!running || !schedule_.Scheduler().IsRecordingEvent() || controller_.IsRecording())
            return;
        const std::string path = running->recordingPath;
        progress_.Finish();
        PrintError("the recording stopped: " + path +
                   " could not be written (is the disk full, or the file size limit reached?).");
        recordingFailed_ = true;
        schedule_.Scheduler().EndAfterRecordingFailed();
        recordingFailed_ = false;
    }

    // A recording filed after its writer failed gets no success line: what
    // it kept is named after its error instead.
    void OnRecorded(std::int32_t id)
    {
        const CSchedEvent* record = schedule_.Recordings().FindRecord(id);
        if (!record)
            return;
        const std::string kept = record->location + " (" + SizeText(FileSize(record->location)) + ")";
        if (recordingFailed_)
            PrintError("what was recorded up to then is kept in " + kept + ".");
        else
            PrintLine("Recorded: " + kept);
    }

    void PrintNextEvent()
    {
        if (schedule_.Scheduler().IsRunning())
            return;
        const CSchedEvent* next = schedule_.Scheduler().GetFirstEvent();
        PrintLine(next ? "Next Event: " + next->name + ", " + StartText(next->start) : "Next Event: none");
    }

    // The receiver was pulled out: as the main window does, close the radio,
    // stop the timers and cancel a running event.
    void OnRemoval()
    {
        progress_.Finish();
        core_.Timers().StopStatus();
        PrintError("Korvo disconnected.  Please reconnect ASAP.");
        core_.ReceiverRemoved();
    }

    void OnArrival()
    {
        const auto opened = context_.Radio().Open(false);
        if (opened.code != kExitOk) {
            PrintError(opened.message);
            return;
        }
        PrintLine("Korvo connected.");
        StartTimers();
    }

    // Ends a running event (its recording is filed), saves and closes.
    void Stop()
    {
        progress_.Finish();
        core_.StopTimers();
        // Ctrl-C cancels the event; SIGTERM or SIGHUP (a shutdown, a logout)
        // interrupts it, as a crash would: the part recorded is filed and the
        // event goes on at the next start within its time.
        const bool interrupt =
            schedule_.Scheduler().IsRunning() && (quitSignal_ == SIGTERM || quitSignal_ == SIGHUP);
        core_.EndEventsForExit(interrupt);
        if (interrupt)
            PrintLine("The event goes on at the next 'korvoctl run' or Korvo start within its time.");
        if (!schedule_.Save())
            PrintError("could not write " + schedule_.Path() + ".");
        context_.Radio().Close();
    }

    Context& context_;
    CRadioController& controller_;
    ScheduleSession& schedule_;
    CKorvoCore core_;
    bool timeShift_;
    // `korvoctl save` reaches the time-shift buffer through this.
    std::unique_ptr<BufferSaveServer> saves_;
    ProgressLine progress_;
    int quitSignal_ = 0;
    bool eventBegun_ = false;
    bool recordingFailed_ = false; // the event being filed ended by a writer failure
};

} // namespace

int RunRun(Context& context, ArgReader& args)
{
    const bool timeShift = args.TakeFlag("--time-shift");
    if (const int bad = FinishArguments(args))
        return bad;
    context.Loop().CatchInterrupts(); // an event may start before the loop runs
    ScheduleSession schedule(context.Controller(), context.TheClock(), ScheduleSession::Access::Writable);
    ScheduleRunner runner(context, schedule, timeShift);
    int code = kExitOk;
    if (!runner.Start(code))
        return code;
    return runner.Run();
}

} // namespace korvo::ctl
