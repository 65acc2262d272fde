// korvo: the radio on the receiver plugged into this machine.
#include "app/ProcessSignals.h"
#include "app/RadioController.h"
#include "ui/desktop/KorvoApp.h"
#include "wake/ScheduleWake.h"

#include <QApplication>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    korvo::IgnoreWriteFailureSignals();
    // Each change of the schedule re-arms the machine's wake-up for the next
    // event; said once when the machine cannot be woken.
    korvo::wake::EnableSystemWake(
        [](const std::string& text) { std::fprintf(stderr, "korvo: %s\n", text.c_str()); });
    QApplication application(argc, argv);
    korvo::CKorvoApp app;
    if (!app.InitInstance())
        return 0;
    return app.Run(*korvo::CRadioController::CreateInstance(korvo::ControllerSeams::System()));
}
