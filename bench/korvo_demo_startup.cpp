// korvo-demo's start: from nothing to the main window on screen and to the
// first buffer the listener hears, against a bare Qt window and a bare
// GStreamer pipeline started the same way; then a minute of idling with the
// window shown (CPU and resident memory) against the bare window idling as
// long, and a minute closed to the notification area against nothing shown.
// Targets: first audible buffer under 0.5 s and at most 1.3 times the bare
// window + pipeline; idle shown under 0.5 % of a core, idle hidden under
// 0.2 %. KORVO_BENCH_IDLE_SECONDS shortens the idles for a quick look.
#include "app/RadioController.h"
#include "bench/BenchSupport.h"
#include "platform/Clock.h"
#include "platform/QtUiDispatcher.h"
#include "schedule/ControllerScheduleHost.h"
#include "schedule/Scheduler.h"
#include "settings/UiState.h"
#include "sim/SimulatedSeams.h"
#include "ui/main/MainDlg.h"
#include "ui/panels/QtPrompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <gst/app/gstappsink.h>

namespace {

using namespace korvo;

constexpr double kTargetSeconds = 0.5;
constexpr double kTargetRatio = 1.3;
constexpr double kTargetShownIdlePercent = 0.5;
constexpr double kTargetHiddenIdlePercent = 0.2;

int IdleSeconds()
{
    const char* text = std::getenv("KORVO_BENCH_IDLE_SECONDS");
    return text ? std::max(1, std::atoi(text)) : 60;
}

// Runs the event loop until `widget` has painted once; seconds since `clock` started.
double UntilPainted(QWidget& widget, const QElapsedTimer& clock)
{
    struct PaintWatch : QObject {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted = true;
            return false;
        }
    } watch;
    widget.installEventFilter(&watch);
    widget.show();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    widget.removeEventFilter(&watch);
    return clock.nsecsElapsed() / 1e9;
}

// CPU seconds and resident MiB after idling `seconds` in the event loop.
std::pair<double, double> Idle(int seconds)
{
    const double cpu = bench::CpuSeconds();
    QTimer::singleShot(seconds * 1000,
                       [] { QCoreApplication::exit(0); }); // quit() would ask the windows to close
    QCoreApplication::exec();
    return {bench::CpuSeconds() - cpu, bench::ResidentMiB()};
}

// The reference: a plain window and a live test tone into an appsink.
struct Reference {
    double shown = 0;
    double heard = 0;
};

Reference BareStart()
{
    QElapsedTimer clock;
    clock.start();
    QWidget window;
    window.resize(370, 226);
    Reference reference;
    reference.shown = UntilPainted(window, clock);
    GstElement* pipeline = gst_parse_launch(
        "audiotestsrc is-live=true samplesperbuffer=2205 ! audio/x-raw,format=S16LE,channels=2,"
        "rate=44100 ! appsink name=sink sync=true",
        nullptr);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    if (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND))
        gst_sample_unref(sample);
    reference.heard = clock.nsecsElapsed() / 1e9;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return reference;
}

} // namespace

int main(int argc, char** argv)
{
    // A home of its own (mode 0700, as a runtime directory must be), so
    // benchmarks run side by side never share one.
    std::string pattern = std::filesystem::temp_directory_path() / "korvo-bench-start-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return 1;
    const std::string home = pattern;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "HOME"})
        setenv(name, home.c_str(), 1);
    QApplication application(argc, argv);
    gst_init(nullptr, nullptr);

    const Reference bare = BareStart();
    const int idleSeconds = IdleSeconds();
    QWidget bareWindow;
    bareWindow.resize(370, 226);
    bareWindow.show();
    const auto [bareCpu, bareRss] = Idle(idleSeconds);
    bareWindow.hide();
    const auto [bareHiddenCpu, bareHiddenRss] = Idle(idleSeconds);

    QElapsedTimer clock;
    clock.start();
    const sim::SimulatedSeams simulated =
        sim::MakeSimulatedSeams(std::make_shared<QtUiDispatcher>(), sim::SimSound::Listener);
    ControllerSeams seams;
    seams.radio = simulated.radio;
    seams.media = simulated.media;
    seams.pluginFolders = {KORVO_PLUGIN_DIR};
    CRadioController* controller = CRadioController::CreateInstance(std::move(seams));
    CUiState uiState;
    uiState.LoadUiState();
    SystemClock systemClock;
    QtPrompter prompter;
    CControllerScheduleHost host(*controller, &prompter);
    CScheduler scheduler(host, systemClock);
    CMainDlg window(
        {*controller, scheduler, uiState, prompter, systemClock, nullptr, nullptr, nullptr, nullptr});
    if (!window.Initialize())
        return 1;
    const double shown = UntilPainted(window, clock);
    const bool heard = simulated.audio->Listener().WaitForFrames(1, std::chrono::seconds(5));
    const double firstBuffer = clock.nsecsElapsed() / 1e9;
    const auto [cpu, rss] = Idle(idleSeconds);
    // Closing the window sends it to the notification area (or the task
    // bar without one), as the close button does; the radio closes with it.
    window.close();
    const auto [hiddenCpu, hiddenRss] = Idle(idleSeconds);
    controller->Close();

    std::printf("window shown:       %.3f s (bare Qt window %.3f s, ratio %.1f)\n", shown, bare.shown,
                shown / std::max(bare.shown, 1e-3));
    std::printf("first audible buffer: %.3f s (bare GStreamer %.3f s, ratio %.1f)%s\n", firstBuffer,
                bare.heard, firstBuffer / std::max(bare.heard, 1e-3), heard ? "" : "  NOTHING HEARD");
    const double shownPercent = 100.0 * cpu / idleSeconds;
    const double hiddenPercent = 100.0 * hiddenCpu / idleSeconds;
    std::printf("idle %d s shown: CPU %.2f s (%.2f %% of a core; bare window %.2f s), RSS %.1f MiB (bare "
                "%.1f MiB, ratio %.2f)\n",
                idleSeconds, cpu, shownPercent, bareCpu, rss, bareRss, rss / std::max(bareRss, 1e-3));
    std::printf("idle %d s hidden in the tray: CPU %.2f s (%.2f %% of a core; nothing shown %.2f s), RSS "
                "%.1f MiB (nothing shown %.1f MiB)\n",
                idleSeconds, hiddenCpu, hiddenPercent, bareHiddenCpu, hiddenRss, bareHiddenRss);
    const double ratio = firstBuffer / std::max(bare.heard, 1e-3);
    const bool fast = heard && firstBuffer < kTargetSeconds;
    const bool close = ratio <= kTargetRatio;
    const bool quietShown = shownPercent < kTargetShownIdlePercent;
    const bool quietHidden = hiddenPercent < kTargetHiddenIdlePercent;
    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf("target: first audible buffer under %.1f s: %s\n", kTargetSeconds, verdict(fast));
    std::printf("target: first audible buffer at most %.1fx the bare window + pipeline: %s\n", kTargetRatio,
                verdict(close));
    std::printf("target: idle shown under %.1f %% of a core: %s\n", kTargetShownIdlePercent,
                verdict(quietShown));
    std::printf("target: idle hidden under %.1f %% of a core: %s\n", kTargetHiddenIdlePercent,
                verdict(quietHidden));
    std::filesystem::remove_all(home);
    return fast && close && quietShown && quietHidden ? 0 : 1;
}
