// korvo-demo: the whole program on the simulated receiver.
#include "apps/DemoOptions.h"
#include "apps/DemoSeams.h"
#include "sim/SimReceiver.h"
#include "ui/main/KorvoApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const auto options = korvo::ParseDemoOptions(QApplication::arguments());
    if (!options)
        return 2;
    korvo::CKorvoApp app;
    if (!app.InitInstance())
        return 0;
    auto receiver = std::make_shared<korvo::sim::SimReceiver>();
    korvo::CRadioController* controller = korvo::CRadioController::CreateInstance(korvo::DemoSeams(receiver));
    return app.Run(*controller, *options);
}
