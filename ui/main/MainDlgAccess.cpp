// The main window for screen readers and the keyboard: what each control is
// called, the words for the sliders' positions, the status line as a live
// region and the Tab order.
#include "ui/main/MainDlg.h"
#include "ui/main/VolumeScale.h"
#include "ui/skin/ReadingOrder.h"

#include <algorithm>

namespace korvo {

void CMainDlg::MakeAccessible()
{
    const std::pair<QWidget*, const char*> names[] = {
        {&bandButton_, "Band"},         {&seekButton_, "Seek"},       {&recordButton_, "Record"},
        {&scheduleButton_, "Schedule"}, {&eqButton_, "Equaliser"},    {&timeShiftButton_, "Time shift"},
        {&muteButton_, "Mute"},         {&speakerButton_, "Speaker"}, {&minimiseButton_, "Minimise"},
        {&closeButton_, "Close"},       {&presets_, "Presets"},       {&tuning_, "Tuning"},
        {&volume_, "Volume"},
    };
    for (const auto& [control, name] : names)
        control->setAccessibleName(QString::fromLatin1(name));
    // Latches read as checkable from the start, not from their first press.
    for (CBmpButton* latch : {&recordButton_, &timeShiftButton_, &scheduleButton_, &eqButton_, &muteButton_})
        latch->setCheckable(true);
    frequency_.setAccessibleDescription(QStringLiteral("Frequency"));
    bandName_.setAccessibleDescription(QStringLiteral("Band"));
    // Each engraved caption labels the control it stands beside.
    const std::pair<int, QWidget*> captioned[] = {
        {1089, &presets_},      {1087, &scheduleButton_}, {1088, &eqButton_},       {1091, &bandButton_},
        {1093, &recordButton_}, {1092, &seekButton_},     {1090, &timeShiftButton_}};
    for (const auto& [number, control] : captioned) {
        if (auto* caption = findChild<CSkinLabel*>(QString::number(number), Qt::FindDirectChildrenOnly))
            caption->setBuddy(control);
    }
    status_.SetLiveRegion(true);
    status_.setAccessibleDescription(QStringLiteral("Status"));

    tuning_.SetValueText([this](int) { return frequency_.text() + QLatin1Char(' ') + bandName_.text(); });
    volume_.SetValueText([](int position) {
        const int percent = std::clamp(position * 100 / VolumeScale::kSliderMaximum, 0, 100);
        return QStringLiteral("volume %1 %").arg(percent);
    });

    // Tab reaches every control a person can use, in reading order; the
    // speaker picture does nothing and stays out.
    presets_.setFocusPolicy(Qt::TabFocus);
    for (CSkinSlider* slider : {&tuning_, &volume_})
        slider->setFocusPolicy(Qt::TabFocus);
    std::vector<QWidget*> reachable;
    for (QWidget* control : std::initializer_list<QWidget*>{
             &minimiseButton_, &closeButton_, &tuning_, &presets_, &bandButton_, &seekButton_, &recordButton_,
             &scheduleButton_, &eqButton_, &timeShiftButton_, &muteButton_, &volume_}) {
        control->setFocusPolicy(Qt::TabFocus);
        reachable.push_back(control);
    }
    SetTabOrderByReading(reachable);
    // The window itself holds the focus until the user presses Tab, so the
    // shortcut keys (Space mutes) work as before and no mark shows.
    setFocusPolicy(Qt::StrongFocus);
    setFocus(Qt::OtherFocusReason);
}

} // namespace korvo
