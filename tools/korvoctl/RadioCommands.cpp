// status, tune and seek: short commands that open the radio, act and close it.
#include "app/RadioController.h"
#include "notify/Notification.h"
#include "tools/korvoctl/Commands.h"
#include "tools/korvoctl/Output.h"
#include "tools/korvoctl/Values.h"

namespace korvo::ctl {
namespace {

// A seek ends within a few status requests; a receiver that never reports
// the end of its seek gets this long.
constexpr std::int64_t kSeekTimeoutMs = 60000;

// Opens the radio without sound (these commands only tune); on failure
// prints why and gives the exit code.
int OpenQuietly(Context& context)
{
    context.Controller().SetMute(true);
    const auto opened = context.Radio().Open(true);
    if (opened.code != kExitOk) {
        PrintError(opened.message);
        return opened.code;
    }
    if (!opened.audio)
        PrintError(opened.message);
    return kExitOk;
}

std::string CurrentStation(CRadioController& controller)
{
    return StationText(*controller.GetPreferences(), controller.GetFrequency(), controller.GetBand());
}

void PrintStatus(CRadioController& controller, bool connected)
{
    const Band band = controller.GetBand();
    PrintLine(std::string("Receiver:   ") + (connected ? "connected" : "not connected"));
    PrintLine(std::string("Band:       ") + GetBandName(band));
    PrintLine("Frequency:  " + FrequencyText(controller.GetFrequency(), band));
    PrintLine("Station:    " + CurrentStation(controller));
    PrintLine(std::string("Recording:  ") +
              (controller.IsRecording() ? controller.GetRecordingFileName() : "no"));
}

// What the preferences say the radio was last tuned to, for a receiver
// that cannot be opened.
void PrintStoredStatus(CRadioController& controller, const std::string& receiver)
{
    CPreferences& preferences = *controller.GetPreferences();
    const Band band = preferences.GetLastBand();
    int kHz = 0, preset = -1;
    preferences.GetLastFreq(band, kHz, preset);
    PrintLine("Receiver:   " + receiver);
    PrintLine(std::string("Band:       ") + GetBandName(band) + " (last used)");
    PrintLine("Frequency:  " + FrequencyText(kHz, band) + " (last used)");
    PrintLine("Station:    " + StationText(preferences, kHz, band));
    PrintLine("Recording:  unknown");
}

// Waits on the event loop for "Search Complete" with the status timer
// asking the receiver where it is.
class SeekWait final : public CObserver {
public:
    explicit SeekWait(Context& context) : context_(context), controller_(context.Controller())
    {
        controller_.CUsbRadio::Attach(this);
    }
    ~SeekWait() override { controller_.CUsbRadio::Detach(this); }

    int Run(bool up)
    {
        EventLoop& loop = context_.Loop();
        loop.OnInterrupt([&loop](int) { loop.Quit(kExitInterrupted); });
        loop.StopAfter(kSeekTimeoutMs, [&loop] {
            PrintError("the receiver did not finish its seek within 60 seconds.");
            loop.Quit(kExitTimeout);
        });
        loop.StartStatusTimer([this] { controller_.RequestStatus(); });
        up ? controller_.SeekUp() : controller_.SeekDown();
        return loop.Run();
    }

    void Update(CNotification* notification) override
    {
        if (notification->code == NotifyCode::DeviceRemoved) {
            PrintError("Korvo disconnected.  Please reconnect ASAP.");
            context_.Loop().Quit(kExitNoReceiver);
        } else if (notification->code == NotifyCode::SearchComplete) {
            // The report that ends the seek moves the frequency right after
            // this notification; read it once that report is applied.
            EventLoop::Later([this] {
                PrintLine("Found: " + CurrentStation(controller_));
                context_.Loop().Quit(kExitOk);
            });
        }
    }

private:
    Context& context_;
    CRadioController& controller_;
};

} // namespace

int RunStatus(Context& context, ArgReader& args)
{
    if (const int bad = FinishArguments(args))
        return bad;
    CRadioController& controller = context.Controller();
    controller.SetMute(true);
    const auto opened = context.Radio().Open(true);
    if (opened.code == kExitReceiverBusy || opened.code == kExitNoReceiver) {
        PrintStoredStatus(controller,
                          opened.code == kExitReceiverBusy ? "in use by another program" : "not connected");
        return opened.code;
    }
    if (opened.code != kExitOk) {
        PrintError(opened.message);
        return opened.code;
    }
    if (!opened.audio)
        PrintError(opened.message);
    PrintStatus(controller, true);
    context.Radio().Close();
    return kExitOk;
}

int RunTune(Context& context, ArgReader& args)
{
    const auto frequency = args.TakePositional();
    const std::string band = args.TakePositional().value_or("");
    if (!frequency)
        return UsageError("tune needs a frequency, e.g. 'tune 98.7' or 'tune 1000 AM'");
    if (const int bad = FinishArguments(args))
        return bad;
    std::string error;
    const auto station = ParseStation(*frequency, band, error);
    if (!station)
        return UsageError(error);

    if (const int failed = OpenQuietly(context))
        return failed;
    CRadioController& controller = context.Controller();
    const HResult tuned = controller.TuneTo(station->band, station->kHz); // stored for the next start
    context.Radio().Close();
    if (Failed(tuned)) {
        PrintError("the receiver did not take the tune command.");
        return kExitFailure;
    }
    PrintLine("Tuned to " + StationText(*controller.GetPreferences(), station->kHz, station->band));
    return kExitOk;
}

int RunSeek(Context& context, ArgReader& args)
{
    const auto direction = args.TakePositional();
    if (!direction || (*direction != "up" && *direction != "down"))
        return UsageError("seek needs a direction: 'seek up' or 'seek down'");
    if (const int bad = FinishArguments(args))
        return bad;
    if (const int failed = OpenQuietly(context))
        return failed;
    PrintLine("Seeking " + *direction + " from " + CurrentStation(context.Controller()) + "...");
    const int code = SeekWait(context).Run(*direction == "up");
    context.Radio().Close();
    return code;
}

} // namespace korvo::ctl
