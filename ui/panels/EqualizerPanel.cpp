/*
 * Keeps one working copy of the equaliser settings and pushes every user action through it. Each
 * handler asks the rules for a new copy, hands it to the controller and redraws all the controls
 * from it, so the faders, latch and preset list agree. Dragging a fader only applies the settings;
 * releasing it, pressing the latch or choosing a preset stores them for the tuned band. A band
 * change reported by the controller replaces the copy with the stored one. Key events from the
 * controls pass through an event filter that offers them to the main window's shortcuts.
 */
#include "ui/panels/EqualizerPanel.h"

#include "app/RadioController.h"
#include "notify/Notification.h"
#include "ui/skin/ArtTable.h"
#include "ui/skin/CaptionColors.h"
#include "ui/skin/ControlKeys.h"
#include "ui/skin/WindowDock.h"

#include <QApplication>
#include <QKeyEvent>

namespace korvo {
namespace {

namespace Rules = EqualizerPanelRules;

constexpr int kFirstFader = 1200;
constexpr int kPreampCaption = 1221;
constexpr int kFirstBandCaption = 1211;
constexpr int kFirstMark = 1227;
// The panel's title, as the main window's EQ button is named.
constexpr char kTitle[] = "Equaliser";

// Band captions count from 1 while the preamp stands apart: fader 1 gets 1211, fader 10 gets 1220
// and the preamp 1221.
int CaptionNumber(int fader)
{
    return fader == Rules::kPreampFader ? kPreampCaption : kFirstBandCaption + fader - 1;
}

} // namespace

CEqualizerPanel::CEqualizerPanel(CRadioController& controller, QWidget* mainWindow, int colorScheme,
                                 ShortcutHandler shortcuts, TimeShiftPanelRect timeShiftPanel)
    : CSkinnedWindow(SkinWindow::EqualizerPanel), controller_(controller), mainWindow_(mainWindow),
      colorScheme_(colorScheme), shortcuts_(std::move(shortcuts)), timeShiftPanel_(std::move(timeShiftPanel))
{
    setObjectName(QStringLiteral("EqualizerPanel"));
    setWindowTitle(QString::fromLatin1(kTitle));
    setAccessibleName(QString::fromLatin1(kTitle));
    SetDraggable(false);
    // The controls are members built without a parent, so they are attached here. The number
    // becomes the object name by which OnInitDialog finds each one's place, and the filter brings
    // its key events to HandleKey.
    const auto adopt = [this](QWidget& control, int number, const QString& name) {
        control.setParent(this);
        control.setObjectName(QString::number(number));
        control.setAccessibleName(name);
        control.installEventFilter(this);
    };
    for (int fader = 0; fader < Rules::kFaderCount; ++fader) {
        CSkinSlider& slider = faders_[static_cast<std::size_t>(fader)];
        CSkinLabel& caption = captions_[static_cast<std::size_t>(fader)];
        adopt(slider, kFirstFader + fader, QString::fromStdString(Rules::FaderName(fader)));
        adopt(caption, CaptionNumber(fader), QString::fromStdString(Rules::FaderCaption(fader)));
        caption.setText(QString::fromStdString(Rules::FaderCaption(fader)));
        caption.setAlignment(Qt::AlignCenter);
        slider.setOrientation(Qt::Vertical);
        slider.captureAtChannel = true;
        slider.setFocusPolicy(Qt::StrongFocus);
        connect(&slider, &CSkinSlider::Moved, this,
                [this, fader](int position) { OnFaderMoved(fader, position); });
        connect(&slider, &CSkinSlider::Committed, this,
                [this, fader](int position) { OnFaderCommitted(fader, position); });
    }
    const std::array<const char*, 3> marks = {"+12", "0", "-12"};
    for (std::size_t i = 0; i < marks_.size(); ++i) {
        adopt(marks_[i], kFirstMark + static_cast<int>(i), QString::fromLatin1(marks[i]) + " dB");
        marks_[i].setText(QString::fromLatin1(marks[i]));
        marks_[i].setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    adopt(title_, 1226, QString::fromLatin1(kTitle));
    title_.setText(QString::fromLatin1(kTitle));
    title_.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    adopt(latch_, 1222, QStringLiteral("On"));
    adopt(latchCaption_, 1223, QStringLiteral("On"));
    latchCaption_.setText(QStringLiteral("On"));
    latchCaption_.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    adopt(presetCaption_, 1225, QStringLiteral("Preset"));
    presetCaption_.setText(QStringLiteral("Preset"));
    presetCaption_.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    adopt(presets_, 1224, QStringLiteral("Preset"));
    // Entries are added in index order because ShowSettings uses the preset's numeric value as the
    // combo index.
    for (int i = 0; i < kEqualizerPresetCount; ++i)
        presets_.addItem(QString::fromStdString(Rules::PresetEntry(i)));
    // The panel filters itself as well, so keys are handled when the focus is on no control inside
    // it.
    installEventFilter(this);

    connect(&latch_, &QAbstractButton::clicked, this, &CEqualizerPanel::OnLatch);
    // `activated` fires on a user's choice and not on setCurrentIndex, so ShowSettings can select
    // an entry without storing again.
    connect(&presets_, &QComboBox::activated, this, &CEqualizerPanel::OnPresetChosen);
}

CEqualizerPanel::~CEqualizerPanel()
{
    // Detaching first means no notification can reach the panel while its members are being
    // destroyed.
    attachment_.Reset();
}

void CEqualizerPanel::OnInitDialog()
{
    ApplyScheme(colorScheme_);
    for (const ArtPlace& place : GetArtLayout(SkinWindow::EqualizerPanel)) {
        if (QWidget* control =
                findChild<QWidget*>(QString::number(place.control), Qt::FindDirectChildrenOnly))
            Place(control, place.x, place.y, place.width, place.height);
    }
    for (CSkinSlider& slider : faders_) {
        // The range must be set before ShowStoredSettings runs: a slider clamps its value, and
        // Qt's default range starts at 0, which would lose every cut below the middle.
        slider.setRange(-Rules::kFaderMaximum, Rules::kFaderMaximum);
        slider.setSingleStep(Rules::kFaderSingleStep);
        slider.setPageStep(Rules::kFaderPageStep);
    }
    LoadArt();
    const int fontSize = IsLargeGui() ? 14 : 10;
    for (CSkinLabel* label : Captions())
        label->SetFontName(QStringLiteral("Arial")).SetFontSize(fontSize).SetTransparent(1);
    PlaceBelowParent();
    ShowStoredSettings();
    MakeAccessible();
    // Attached only after the controls hold their values, so the first notification meets a
    // complete panel.
    attachment_.Reset(&controller_, this);
    // Focus starts on the first band's fader, index 1, rather than on the preamp.
    faders_[1].setFocus();
}

void CEqualizerPanel::LoadArt()
{
    const bool large = IsLargeGui();
    for (CSkinSlider& slider : faders_)
        slider.SetThumbBitmaps(ForLook(large, Art::Fader, Art::FaderLarge),
                               ForLook(large, Art::FaderPressed, Art::FaderPressedLarge),
                               ForLook(large, Art::FaderMask, Art::FaderMaskLarge));
    latch_.SetSkin(ForLook(large, Art::RoundButton, Art::RoundButtonLarge),
                   ForLook(large, Art::RoundButtonPressed, Art::RoundButtonPressedLarge), Art::None,
                   Art::None, ForLook(large, Art::RoundButtonMask, Art::RoundButtonMaskLarge));
}

void CEqualizerPanel::ApplyScheme(int scheme)
{
    colorScheme_ = scheme;
    ApplyColorScheme(scheme);
    // Each caption on its nameplate, as in the other skinned windows, so it
    // reads on every part of the faceplate's gradient.
    for (CSkinLabel* label : Captions())
        label->SetTextColor(CaptionColorref(scheme)).SetPlate(CaptionPlateColorref(scheme));
}

// Font, transparency and scheme colours are applied through this list, so a caption added to the
// panel needs an entry here to receive them.
std::vector<CSkinLabel*> CEqualizerPanel::Captions()
{
    std::vector<CSkinLabel*> labels = {&title_, &latchCaption_, &presetCaption_};
    for (CSkinLabel& label : captions_)
        labels.push_back(&label);
    for (CSkinLabel& label : marks_)
        labels.push_back(&label);
    return labels;
}

void CEqualizerPanel::PlaceBelowParent()
{
    // The size is fixed before the move because DockedTopLeft works from size().
    setFixedSize(ScaledBackgroundSize());
    if (mainWindow_) {
        // An unset callback and a hidden time-shift panel both give nullopt, and the position then
        // depends on the main window alone.
        const std::optional<QRect> timeShift = timeShiftPanel_ ? timeShiftPanel_() : std::nullopt;
        move(Rules::DockedTopLeft(mainWindow_->geometry(), timeShift, size()));
    }
    raise();
}

void CEqualizerPanel::ShowStoredSettings()
{
    // Overwrites the working copy, including a fader move that has been applied but not yet
    // stored.
    settings_ = controller_.GetEqualizer(controller_.GetBand());
    ShowSettings();
}

void CEqualizerPanel::ShowSettings()
{
    for (int fader = 0; fader < Rules::kFaderCount; ++fader) {
        CSkinSlider& slider = faders_[static_cast<std::size_t>(fader)];
        // A fader held by the mouse is not repositioned, so a redraw cannot pull it from under the
        // pointer; its tooltip is still refreshed.
        if (!slider.isSliderDown())
            slider.setValue(Rules::FaderPosition(settings_, fader));
        slider.setToolTip(QString::fromStdString(Rules::FaderTip(fader, settings_)));
    }
    latch_.SetLatched(settings_.on ? 1 : 0);
    presets_.setCurrentIndex(static_cast<int>(settings_.preset));
}

void CEqualizerPanel::Update(CNotification* notification)
{
    // AM and FM keep settings of their own: a band change shows the other's.
    if (notification->code == NotifyCode::BandChanged)
        ShowStoredSettings();
}

// While a fader is held the listener hears it at once; letting go stores it.
void CEqualizerPanel::OnFaderMoved(int fader, int position)
{
    // Applies without storing, so a drag that passes through many positions writes none of them.
    // The redraw covers all controls because the rules return a whole new set of settings.
    settings_ = Rules::MoveFader(settings_, fader, position);
    controller_.ApplyEqualizer(settings_);
    ShowSettings();
}

void CEqualizerPanel::OnFaderCommitted(int fader, int position)
{
    // Computed again from the final position, so the stored value does not depend on a preceding
    // Moved signal.
    settings_ = Rules::MoveFader(settings_, fader, position);
    Store();
}

void CEqualizerPanel::OnLatch()
{
    // Requests the opposite of the state shown: an unlatched button, value 0, turns the equaliser
    // on. The button's look changes later, in ShowSettings.
    settings_ = Rules::SetLatch(settings_, latch_.IsLatched() == 0);
    Store();
}

void CEqualizerPanel::OnPresetChosen(int index)
{
    settings_ = Rules::ChoosePreset(settings_, index);
    Store();
}

void CEqualizerPanel::Store()
{
    // The band is read at the moment of storing, so the settings go to the one tuned now.
    controller_.SetEqualizer(controller_.GetBand(), settings_);
    ShowSettings();
}

bool CEqualizerPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Returning false from HandleKey lets the watched control process the key; true ends it here.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        return HandleKey(event);
    return CSkinnedWindow::eventFilter(watched, event);
}

// As in the time-shift panel: Ctrl is followed here, other presses go to
// the main window's shortcuts first, and what they leave reaches the focused
// control. Up, Down and the page keys move a fader, so they stay with it.
bool CEqualizerPanel::HandleKey(QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    const bool press = event->type() == QEvent::KeyPress;
    // Both the press and the release are consumed, and the flag lasts between them: Ctrl then R
    // reaches the shortcut handler as R with flag 1.
    if (key->key() == Qt::Key_Control) {
        ctrlHeld_ = press;
        return true;
    }
    const bool faderKey = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                          key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
    // Releases are never offered as shortcuts, and without a handler every key other than Ctrl
    // goes to the focused control.
    if (!press || !shortcuts_ || faderKey)
        return false;
    // The latch and the preset combo, reached by Tab, keep Space, Return and
    // the arrows they use.
    QWidget* focus = QApplication::focusWidget();
    if ((focus == &latch_ || focus == &presets_) && FocusedControlKeepsKey(focus, key->key(), false))
        return false;
    // The repeat argument only separates a first press, 1, from auto-repeat, 2; it does not count
    // the repeats.
    return shortcuts_(key->key(), key->isAutoRepeat() ? 2 : 1, ctrlHeld_ ? 1 : 0);
}

} // namespace korvo
