#pragma once

#include "notify/Attachment.h"
#include "notify/Observer.h"
#include "platform/Equalizer.h"
#include "ui/panels/EqualizerPanelRules.h"
#include "ui/skin/BmpButton.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinSlider.h"
#include "ui/skin/SkinnedWindow.h"

#include <QComboBox>
#include <array>
#include <functional>
#include <vector>

namespace korvo {

class CRadioController;

// The equaliser panel, docked under the main window (under the time-shift
// panel while that is open): ten band faders and a preamp, the on/off latch
// and the preset combo. It shows the settings stored for the tuned band's
// family (FM, or the AM-type bands), lets the listener hear a fader while it
// is held and stores the settings when it is let go; the main window creates
// it on first use, shows and hides it and docks it again after each move.
class CEqualizerPanel : public CSkinnedWindow, public CObserver {
    Q_OBJECT
public:
    // The main window's keyboard-shortcut handler: key, repeat count, flags
    // (bit 0: Ctrl held); true when it used the key.
    using ShortcutHandler = std::function<bool(int key, int repeatCount, int flags)>;
    // The rectangle of the time-shift panel while it is shown.
    using TimeShiftPanelRect = std::function<std::optional<QRect>()>;

    CEqualizerPanel(CRadioController& controller, QWidget* mainWindow, int colorScheme,
                    ShortcutHandler shortcuts, TimeShiftPanelRect timeShiftPanel);
    ~CEqualizerPanel() override;

    // Moves the panel, centred, under the main window or the time-shift
    // panel, and on top of them.
    void PlaceBelowParent();
    // Shows the settings stored for the band tuned.
    void ShowStoredSettings();
    void ApplyScheme(int scheme);

    void Update(CNotification* notification) override;

    const EqualizerSettings& Settings() const { return settings_; }

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadArt();
    void MakeAccessible();
    // Every caption of the panel: title, latch, preset, faders, scale marks.
    std::vector<CSkinLabel*> Captions();
    void ShowSettings();
    void OnFaderMoved(int fader, int position);
    void OnFaderCommitted(int fader, int position);
    void OnLatch();
    void OnPresetChosen(int index);
    void Store();
    bool HandleKey(QEvent* event);

    CRadioController& controller_;
    QWidget* mainWindow_;
    int colorScheme_;
    ShortcutHandler shortcuts_;
    TimeShiftPanelRect timeShiftPanel_;
    EqualizerSettings settings_;

    std::array<CSkinSlider, EqualizerPanelRules::kFaderCount> faders_;  // 1200-1210
    std::array<CSkinLabel, EqualizerPanelRules::kFaderCount> captions_; // 1221, 1211-1220
    std::array<CSkinLabel, 3> marks_;                                   // 1227-1229: +12, 0, -12
    CSkinLabel title_;                                                  // 1226
    CBmpButton latch_;                                                  // 1222
    CSkinLabel latchCaption_;                                           // 1223
    CSkinLabel presetCaption_;                                          // 1225
    QComboBox presets_;                                                 // 1224

    bool ctrlHeld_ = false;

    // Last, so it detaches before the controls go.
    CAttachment attachment_;
};

} // namespace korvo
