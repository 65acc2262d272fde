// The time-shift panel for screen readers and the keyboard.
#include "ui/panels/TimeShiftPanel.h"
#include "ui/panels/TimeShiftPanelRules.h"
#include "ui/panels/TimeShiftPanelTarget.h"
#include "ui/skin/ReadingOrder.h"

namespace korvo {

// The order of the names array does not matter; the focus order is built separately from the
// reachable list.
void CTimeShiftPanel::MakeAccessible()
{
    setWindowTitle(QStringLiteral("Time shift"));
    const std::pair<QWidget*, const char*> names[] = {
        {&start_, "Start of buffer"},    {&rewind_, "Rewind"}, {&pause_, "Pause"},
        {&fastForward_, "Fast forward"}, {&live_, "Live"},     {&slider_, "Time shift position"},
    };
    for (const auto& [control, name] : names)
        control->setAccessibleName(QString::fromLatin1(name));
    // A checkable button has a checked state, so a screen reader can report whether Pause is
    // latched as well as its name.
    pause_.setCheckable(true);
    // Raw steps are converted before wording, so step 500 becomes 50 percent. Mode and length are
    // read on each call because both can change between calls.
    slider_.SetValueText([this](int position) {
        const double percent = TimeShiftPanelRules::PercentFor(position);
        return QString::fromStdString(
            TimeShiftPanelRules::SpokenPosition(percent, target_.IsPlaybackOpen(), target_.SpanSeconds()));
    });
    std::vector<QWidget*> reachable;
    for (CBmpButton* button : {&start_, &rewind_, &pause_, &fastForward_, &live_}) {
        // TabFocus accepts the Tab key but not the mouse, so clicking a button does not move
        // keyboard focus to it.
        button->setFocusPolicy(Qt::TabFocus);
        reachable.push_back(button);
    }
    reachable.push_back(&slider_);
    SetTabOrderByReading(reachable);
}

} // namespace korvo
