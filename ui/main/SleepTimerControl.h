#pragma once

#include "app/SleepTimer.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>
#include <string>

class QAction;
class QMenu;

namespace korvo {

class Clock;

// The sleep timer in the window: the entries of the window's and the tray's
// menus, the timer that moves it on, and what it asks of the window. The
// rules are CSleepTimer's.
class CSleepTimerControl final : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // A recording or scheduled event runs (or is starting).
        std::function<bool()> busy;
        // Plays `level` (0-1) of the listening loudness; 1 puts the volume
        // back as it was set.
        std::function<void(double level)> fade;
        // The fade is over: the radio closes as Esc closes it.
        std::function<void()> end;
        // The note for the status line and the tray tip changed.
        std::function<void()> changed;
    };

    CSleepTimerControl(const Clock& clock, Hooks hooks, QObject* parent = nullptr);

    // Starts the countdown of `minutes` (0: off, as Cancel).
    void Choose(int minutes);
    void Cancel();
    const CSleepTimer& Timer() const { return timer_; }
    std::string Note() const { return SleepTimerNote(timer_); }

    // Adds the timer's entries to `menu` before `before` (none: at the end):
    // while it runs "Cancel Sleep Timer" (one click), then the "Sleep Timer"
    // submenu with Off and the lengths, the current choice checked. Gives
    // the actions added.
    QList<QAction*> AddMenuEntries(QMenu& menu, QAction* before = nullptr);
    // Keeps the entries of a menu that lives on (the tray's) up to date:
    // they are made anew each time it opens.
    void FollowMenu(QMenu& menu, QAction* before);

    // What the timer does when it fires (the tests call it after moving the
    // clock).
    void Step();
    const QTimer& StepTimer() const { return step_; }

private:
    void Arm();

    CSleepTimer timer_;
    Hooks hooks_;
    QTimer step_;
};

} // namespace korvo
