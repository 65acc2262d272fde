/*
 * Runs a CSleepTimer from one single-shot QTimer and offers its choices in menus. A menu choice or
 * a timeout first changes the rules object, then tells the window through the hooks, arms the next
 * shot and reports the change last. The menu actions lead back to Choose and Cancel.
 */
#include "ui/main/SleepTimerControl.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPointer>
#include <memory>

namespace korvo {

CSleepTimerControl::CSleepTimerControl(const Clock& clock, Hooks hooks, QObject* parent)
    : QObject(parent), timer_(clock), hooks_(std::move(hooks))
{
    step_.setSingleShot(true);
    step_.setTimerType(Qt::PreciseTimer);
    connect(&step_, &QTimer::timeout, this, &CSleepTimerControl::Step);
}

void CSleepTimerControl::Choose(int minutes)
{
    // Read before Set replaces the countdown: a choice made during the fade must put the volume
    // back, while one made at full level leaves it alone.
    const bool wasFading = timer_.FadeLevel() < 1.0;
    timer_.Set(minutes);
    if (wasFading)
        hooks_.fade(1.0);
    Arm();
    hooks_.changed();
}

void CSleepTimerControl::Cancel()
{
    Choose(0);
}

void CSleepTimerControl::Step()
{
    // The old phase is kept so that a step leaving the fade still sends a level; otherwise the
    // volume would stay where the last fading step put it.
    const SleepPhase before = timer_.Phase();
    const SleepPhase now = timer_.Update(hooks_.busy());
    if (now == SleepPhase::Fading || before == SleepPhase::Fading)
        hooks_.fade(timer_.FadeLevel());
    if (now == SleepPhase::Done) {
        // The timer is cleared before the radio is closed, and the loudness comes back after that,
        // so playback is not raised again ahead of the closing.
        timer_.Cancel();
        hooks_.end();
        hooks_.fade(1.0);
    }
    Arm();
    hooks_.changed();
}

void CSleepTimerControl::Arm()
{
    const std::int64_t ms = timer_.MsUntilNextStep();
    // A negative wait means no further step. Longer waits are cut to a minute: 150000 ms arms
    // 60000, and the Step it fires arms again for what is left. The cap also keeps the value
    // within int.
    if (ms < 0)
        step_.stop();
    else
        step_.start(static_cast<int>(std::min<std::int64_t>(ms, 60000)));
}

QList<QAction*> CSleepTimerControl::AddMenuEntries(QMenu& menu, QAction* before)
{
    QList<QAction*> added;
    if (timer_.IsSet()) {
        auto* cancel = new QAction(QString::fromStdString(SleepCancelText(timer_)), &menu);
        cancel->setObjectName(QStringLiteral("CancelSleepTimer"));
        connect(cancel, &QAction::triggered, this, &CSleepTimerControl::Cancel);
        added.push_back(cancel);
    }
    auto* lengths = new QMenu(QStringLiteral("Sleep Timer"), &menu);
    lengths->setObjectName(QStringLiteral("SleepTimer"));
    auto* group = new QActionGroup(lengths);
    for (int minutes : CSleepTimer::kChoices) {
        QAction* choice = lengths->addAction(QString::fromStdString(SleepChoiceText(minutes)));
        choice->setObjectName(QStringLiteral("Sleep%1").arg(minutes));
        choice->setCheckable(true);
        choice->setChecked(timer_.Minutes() == minutes);
        group->addAction(choice);
        connect(choice, &QAction::triggered, this, [this, minutes] { Choose(minutes); });
    }
    added.push_back(lengths->menuAction());
    for (QAction* action : added)
        menu.insertAction(before, action);
    return added;
}

void CSleepTimerControl::FollowMenu(QMenu& menu, QAction* before)
{
    // The list is shared with the lambda, which outlives this call and swaps in the new entries at
    // each opening. The QPointer turns null if `before` is deleted, and the entries then go to the
    // end.
    auto entries = std::make_shared<QList<QAction*>>(AddMenuEntries(menu, before));
    QPointer<QAction> place(before);
    connect(&menu, &QMenu::aboutToShow, this, [this, &menu, entries, place] {
        for (QAction* action : *entries) {
            menu.removeAction(action);
            // A submenu owns its menu action, so deleting the submenu removes both.
            if (QMenu* submenu = action->menu())
                submenu->deleteLater();
            else
                action->deleteLater();
        }
        *entries = AddMenuEntries(menu, place);
    });
}

} // namespace korvo
