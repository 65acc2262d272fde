// The equaliser panel for screen readers and the keyboard.
#include "ui/panels/EqualizerPanel.h"
#include "ui/panels/EqualizerPanelRules.h"
#include "ui/skin/ReadingOrder.h"

namespace korvo {

// Each fader says its gain, as its tooltip shows it; the latch reads as on
// or off from the start; it and the preset combo are reached by Tab with the
// faders, in the order a sighted person reads the face.
void CEqualizerPanel::MakeAccessible()
{
    for (CSkinSlider& fader : faders_)
        fader.SetValueText(
            [](int position) { return QString::fromStdString(EqualizerPanelRules::GainText(position)); });
    // Each caption labels the control it stands by.
    latchCaption_.setBuddy(&latch_);
    presetCaption_.setBuddy(&presets_);
    for (int fader = 0; fader < EqualizerPanelRules::kFaderCount; ++fader)
        captions_[static_cast<std::size_t>(fader)].setBuddy(&faders_[static_cast<std::size_t>(fader)]);
    latch_.setCheckable(true);
    latch_.setFocusPolicy(Qt::TabFocus);
    presets_.setFocusPolicy(Qt::TabFocus);
    std::vector<QWidget*> reachable = {&latch_, &presets_};
    for (CSkinSlider& fader : faders_)
        reachable.push_back(&fader);
    SetTabOrderByReading(reachable);
}

} // namespace korvo
