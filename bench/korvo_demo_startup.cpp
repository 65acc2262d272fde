// korvo-demo's start: from nothing to the main window on screen and to the
// first buffer the listener hears, against a bare Qt window and a bare
// GStreamer pipeline started the same way; then a minute of idling (CPU and
// resident memory) against the bare window idling as long.
// Target: first audible buffer under 1.5 s.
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

constexpr double kTargetSeconds = 1.5;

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
    const std::string home = std::filesystem::temp_directory_path() / "korvo-bench-start";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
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
    controller->Close();

    std::printf("window shown:       %.3f s (bare Qt window %.3f s, ratio %.1f)\n", shown, bare.shown,
                shown / std::max(bare.shown, 1e-3));
    std::printf("first audible buffer: %.3f s (bare GStreamer %.3f s, ratio %.1f)%s\n", firstBuffer,
                bare.heard, firstBuffer / std::max(bare.heard, 1e-3), heard ? "" : "  NOTHING HEARD");
    std::printf(
        "idle %d s: CPU %.2f s (%.2f %% of a core; bare window %.2f s), RSS %.1f MiB (bare %.1f MiB)\n",
        idleSeconds, cpu, 100.0 * cpu / idleSeconds, bareCpu, rss, bareRss);
    const bool met = heard && firstBuffer < kTargetSeconds;
    std::printf("target: first audible buffer under %.1f s: %s\n", kTargetSeconds, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
