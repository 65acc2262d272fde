// korvo-demo: the whole program on the simulated receiver.
#include "app/ProcessSignals.h"
#include "app/RadioController.h"
#include "apps/DemoOptions.h"
#include "platform/QtOneShotTimer.h"
#include "platform/QtUiDispatcher.h"
#include "sim/SimulatedSeams.h"
#include "ui/desktop/KorvoApp.h"

#include <QApplication>

// Starts the Qt application, reads the demo options and runs the radio on simulated seams,
// returning 2 when the options are refused and 0 when InitInstance declines to start.
int main(int argc, char** argv)
{
    korvo::IgnoreWriteFailureSignals();
    QApplication application(argc, argv);
    // Read through QApplication, which has already taken out the arguments Qt handles itself, so
    // the parser does not meet them as unknown options.
    const auto options = korvo::ParseDemoOptions(QApplication::arguments());
    if (!options)
        return 2;
    korvo::CKorvoApp app;
    if (!app.InitInstance())
        return 0;
    using namespace korvo;
    const sim::SimulatedSeams simulated =
        sim::MakeSimulatedSeams(std::make_shared<QtUiDispatcher>(), sim::SimSound::SystemOrListener);
    ControllerSeams seams;
    seams.radio = simulated.radio;
    seams.media = simulated.media;
    seams.saveTimer = std::make_shared<QtOneShotTimer>();
    CRadioController* controller = CRadioController::CreateInstance(std::move(seams));
    return app.Run(*controller, *options);
}
