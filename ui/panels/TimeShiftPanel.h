#pragma once

#include "notify/Attachment.h"
#include "notify/Observer.h"
#include "ui/panels/TimeShiftPanelRules.h"
#include "ui/skin/BmpButton.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinSlider.h"
#include "ui/skin/SkinnedWindow.h"

#include <functional>

namespace korvo {

class CSubject;
class CUiState;
class ITimeShiftPanelTarget;

// The small window docked under the main window that moves through the
// time-shift buffer, or through the file being played: a position slider,
// pause, and jumps to the start, back, forward and to live. It turns clicks
// into the engine's position and pause calls and mirrors the engine's state;
// the main window creates it on first use, shows and hides it, re-docks it
// after each move and drives its slider from its status timer.
class CTimeShiftPanel : public CSkinnedWindow, public CObserver {
    Q_OBJECT
public:
    // The main window's keyboard-shortcut handler: key, repeat count, flags
    // (bit 0: Ctrl held); true when it used the key.
    using ShortcutHandler = std::function<bool(int key, int repeatCount, int flags)>;

    // `notifier` is the subject whose audio notifications the panel follows
    // (the radio controller); `mainWindow` is the window it docks under;
    // `colorScheme` (0-5) paints it until ApplyScheme chooses another.
    CTimeShiftPanel(ITimeShiftPanelTarget& target, CSubject& notifier, const CUiState& uiState,
                    QWidget* mainWindow, int colorScheme, ShortcutHandler shortcuts);
    ~CTimeShiftPanel() override;

    // Moves the panel, centred, under the main window and on top of it.
    void PlaceBelowParent();
    // Moves the slider to the engine's position, unless the user holds it.
    void UpdatePosition();
    // Enables or disables all six controls from the engine's state.
    void UpdateEnabled();
    // The pause button's action (a click, or F9 in the main window).
    void OnPause();

    // Paints the background and the caption's ink in a colour scheme (0-5).
    void ApplyScheme(int scheme);

    void Update(CNotification* notification) override;

    bool IsDragging() const { return dragging_; }

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadArt();
    void MakeAccessible();
    void OnSliderMoved(int position);
    void OnSliderCommitted(int position);
    void Seek(double percent);
    void UpdateTip(double percent);
    bool HandleKey(QEvent* event);

    ITimeShiftPanelTarget& target_;
    CSubject& notifier_;
    const CUiState& uiState_;
    QWidget* mainWindow_;
    int colorScheme_;
    ShortcutHandler shortcuts_;

    CBmpButton rewind_;      // 1115
    CBmpButton fastForward_; // 1116
    CBmpButton live_;        // 1117
    CBmpButton start_;       // 1114
    CSkinLabel caption_;     // 1093
    CBmpButton pause_;       // 1055
    CSkinSlider slider_;     // 1033

    bool dragging_ = false;
    bool ctrlHeld_ = false; // the panel's own, apart from the main window's

    // Last, so it detaches before the controls go.
    CAttachment attachment_;
};

} // namespace korvo
