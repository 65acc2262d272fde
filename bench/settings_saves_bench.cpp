// Moves the volume knob 1000 times, as a hand dragging it does (the event
// loop runs between the steps), on the simulated receiver with the settings
// writes put off as the programs put them off, and counts the fsyncs that
// reach the disk until the program has closed the radio. The reference is
// the same drag with every change written at once, in the same run.
//
//   settings_saves_bench [moves]

#include "app/RadioController.h"
#include "bench/BenchSupport.h"
#include "core/KorvoCore.h"
#include "platform/Clock.h"
#include "platform/QtOneShotTimer.h"
#include "platform/QueueUiDispatcher.h"
#include "schedule/ControllerScheduleHost.h"
#include "schedule/Scheduler.h"
#include "settings/AtomicFile.h"
#include "sim/SimulatedSeams.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using korvo::CRadioController;

struct Drag {
    std::uint64_t fsyncs = 0;
    double ms = 0;
};

// One drag from the top of the knob down and back, `moves` steps in all,
// then the exit's close; the fsyncs counted from the first step.
Drag DragVolume(korvo::sim::SimulatedSeams& seams, korvo::QueueUiDispatcher& ui, bool coalesce, int moves)
{
    korvo::ControllerSeams controllerSeams{seams.radio, seams.media, {KORVO_PLUGIN_DIR}};
    if (coalesce)
        controllerSeams.saveTimer = std::make_shared<korvo::QtOneShotTimer>();
    CRadioController controller(std::move(controllerSeams));
    controller.SetNotifyWindow(&ui);
    korvo::SystemClock clock;
    korvo::CControllerScheduleHost host(controller);
    korvo::CScheduler scheduler(host, clock);
    korvo::CKorvoCore core({controller, scheduler, clock, host, nullptr, nullptr});
    if (core.OpenEx(false).how != korvo::RadioOpening::Opened) {
        std::fprintf(stderr, "the simulated receiver did not open\n");
        std::exit(1);
    }
    ui.drain();
    controller.SavePreferencesNow(); // what opening stored is not the drag's

    const std::uint64_t before = korvo::AtomicFileSyncCount();
    QElapsedTimer elapsed;
    elapsed.start();
    for (int move = 0; move < moves; ++move) {
        const int step = move % 200 < 100 ? move % 100 : 99 - move % 100; // down and back
        core.ApplyVolume(-20 * (step + 1));
        QCoreApplication::processEvents();
        ui.drain();
    }
    const double ms = elapsed.nsecsElapsed() / 1e6;
    controller.Close(); // exit
    ui.drain();
    return {korvo::AtomicFileSyncCount() - before, ms};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    gst_init(&argc, &argv);
    const int moves = std::max(1, argc > 1 ? std::atoi(argv[1]) : 1000);

    const korvo::bench::PrivateHome home("korvo-saves");

    auto ui = std::make_shared<korvo::QueueUiDispatcher>();
    auto seams = korvo::sim::MakeSimulatedSeams(ui, korvo::sim::SimSound::Listener);
    const Drag coalesced = DragVolume(seams, *ui, true, moves);
    const Drag immediate = DragVolume(seams, *ui, false, moves);

    std::printf("volume knob, %d moves:\n", moves);
    std::printf("  coalesced writes:   %3llu fsyncs (%.0f ms of moves; target <= 2)\n",
                static_cast<unsigned long long>(coalesced.fsyncs), coalesced.ms);
    std::printf("  every change saved: %3llu fsyncs (%.0f ms of moves, the reference)\n",
                static_cast<unsigned long long>(immediate.fsyncs), immediate.ms);
    std::printf("  ratio: %.4f\n",
                immediate.fsyncs ? double(coalesced.fsyncs) / double(immediate.fsyncs) : 0.0);
    return coalesced.fsyncs <= 2 ? 0 : 1;
}
