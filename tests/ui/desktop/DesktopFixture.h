#pragma once

#include "tests/ui/desktop/PrivateBus.h"
#include "tests/ui/main/MainWindowFixture.h"
#include "ui/desktop/DesktopIntegration.h"

#include <memory>

namespace korvo::test {

// The main window on the simulated receiver with the desktop integration on
// a private session bus, made as the program makes them.
class DesktopFixture : public MainWindowFixture {
protected:
    void TearDown() override
    {
        desktop.reset();
        MainWindowFixture::TearDown();
    }

    // Window, then the integration, then the window's initialisation.
    bool MakeDesktopWindow()
    {
        if (!bus.Ready())
            return false;
        store.Load(home / "Schedule.ini");
        MainDlgServices services{*controller, *scheduler, store,
                                 prompter,    clock,      power,
                                 &questions,  &panels,    [this](int code) { endedWith = code; }};
        window = std::make_unique<CMainDlg>(std::move(services));
        desktop = std::make_unique<CDesktopIntegration>(*window, *controller, *scheduler, &panels, bus.Bus());
        return window->Initialize() && desktop->Start();
    }

    PrivateBus bus;
    std::unique_ptr<CDesktopIntegration> desktop;
};

} // namespace korvo::test
