#pragma once

#include "tests/ui/main/MainWindowFixture.h"
#include "ui/main/WindowPanels.h"

#include <QRect>
#include <QSize>
#include <memory>
#include <stdexcept>
#include <string>

namespace korvo::test {

// The main window with its docked panels (the time-shift and the equaliser
// panel, no drawers) on the simulated receiver and the real pipelines. The
// panels go before the window that owns them.
class PanelWindowFixture : public MainWindowFixture {
protected:
    void TearDown() override
    {
        windowPanels.reset();
        MainWindowFixture::TearDown();
    }

    bool MakeWindowWithPanels()
    {
        store.Load(home / "Schedule.ini");
        MainDlgServices services{*controller, *scheduler, store,
                                 prompter,    clock,      power,
                                 &questions,  nullptr,    [this](int code) { endedWith = code; }};
        window = std::make_unique<CMainDlg>(std::move(services));
        windowPanels = std::make_unique<CWindowPanels>(*window, *controller, store, prompter, drawers);
        window->SetPanels(windowPanels.get());
        if (!window->Initialize())
            return false;
        window->show();
        return true;
    }

    // The control numbered `number` of `panel`; throws when it has none.
    template <typename T> static T& ControlOf(QWidget* panel, int number)
    {
        auto* control = panel ? panel->findChild<T*>(QString::number(number)) : nullptr;
        if (!control)
            throw std::runtime_error("no panel control " + std::to_string(number));
        return *control;
    }

    // Where a window of `size` docks: centred under `owner`.
    static QRect DockedUnder(const QRect& owner, QSize size)
    {
        return {owner.left() + (owner.width() - size.width()) / 2, owner.top() + owner.height(), size.width(),
                size.height()};
    }

    MainWindowPanels drawers; // none: the drawers are tested on their own
    std::unique_ptr<CWindowPanels> windowPanels;
};

} // namespace korvo::test
