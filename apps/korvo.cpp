// korvo: the radio on the receiver plugged into this machine.
#include "app/ProcessSignals.h"
#include "app/RadioController.h"
#include "apps/KorvoApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    korvo::IgnoreWriteFailureSignals();
    QApplication application(argc, argv);
    korvo::CKorvoApp app;
    if (!app.InitInstance())
        return 0;
    return app.Run(*korvo::CRadioController::CreateInstance(korvo::ControllerSeams::System()));
}
