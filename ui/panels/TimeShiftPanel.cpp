#include "ui/panels/TimeShiftPanel.h"

#include "notify/Notification.h"
#include "notify/Subject.h"
#include "settings/UiState.h"
#include "ui/panels/TimeShiftPanelRules.h"
#include "ui/panels/TimeShiftPanelTarget.h"
#include "ui/skin/ArtTable.h"
#include "ui/skin/CaptionColors.h"
#include "ui/skin/ControlKeys.h"
#include "ui/skin/WindowDock.h"

#include <QApplication>
#include <QKeyEvent>
#include <array>

namespace korvo {
namespace {

namespace Rules = TimeShiftPanelRules;

// A button's pictures: normal, pressed, focused, disabled, mask.
using A = Art;
// Holds both looks side by side so that Skin can choose by one flag. The order of the five
// pictures is the order in which Skin passes them to SetSkin.
struct ButtonArt {
    std::array<Art, 5> normal;
    std::array<Art, 5> large;
};
constexpr ButtonArt kPauseArt{
    {A::Pause, A::PausePressed, A::None, A::Pause, A::TransportMask},
    {A::PauseLarge, A::PausePressedLarge, A::None, A::PauseLarge, A::TransportMaskLarge}};
constexpr ButtonArt kRewindArt{
    {A::Rewind, A::RewindPressed, A::None, A::Rewind, A::SmallTransportMask},
    {A::RewindLarge, A::RewindPressedLarge, A::None, A::RewindLarge, A::SmallTransportMaskLarge}};
constexpr ButtonArt kFastForwardArt{
    {A::FastForward, A::FastForwardPressed, A::None, A::FastForward, A::SmallTransportMask},
    {A::FastForwardLarge, A::FastForwardPressedLarge, A::None, A::FastForwardLarge,
     A::SmallTransportMaskLarge}};
constexpr ButtonArt kLiveArt{
    {A::End, A::EndPressed, A::None, A::End, A::SmallTransportMask},
    {A::EndLarge, A::EndPressedLarge, A::None, A::EndLarge, A::SmallTransportMaskLarge}};
constexpr ButtonArt kStartArt{
    {A::Start, A::StartPressed, A::None, A::Start, A::SmallTransportMask},
    {A::StartLarge, A::StartPressedLarge, A::None, A::StartLarge, A::SmallTransportMaskLarge}};

void Skin(CBmpButton& button, const ButtonArt& art, bool large)
{
    const auto& n = large ? art.large : art.normal;
    button.SetSkin(n[0], n[1], n[2], n[3], n[4]);
}

} // namespace

CTimeShiftPanel::CTimeShiftPanel(ITimeShiftPanelTarget& target, CSubject& notifier, const CUiState& uiState,
                                 QWidget* mainWindow, int colorScheme, ShortcutHandler shortcuts)
    : CSkinnedWindow(SkinWindow::TimeShiftPanel), target_(target), notifier_(notifier), uiState_(uiState),
      mainWindow_(mainWindow), colorScheme_(colorScheme), shortcuts_(std::move(shortcuts))
{
    setObjectName(QStringLiteral("195"));
    SetDraggable(false);
    const std::array<std::pair<QWidget*, int>, 7> controls = {{{&rewind_, 1115},
                                                               {&fastForward_, 1116},
                                                               {&live_, 1117},
                                                               {&start_, 1114},
                                                               {&caption_, 1093},
                                                               {&pause_, 1055},
                                                               {&slider_, 1033}}};
    // OnInitDialog looks for direct children by these names, so a control needs both its parent
    // and its number to be placed. The filter on each control lets HandleKey see keys whichever of
    // them has the focus.
    for (const auto& [control, number] : controls) {
        control->setParent(this);
        control->setObjectName(QString::number(number));
        control->installEventFilter(this);
    }
    installEventFilter(this);
    caption_.setText(QStringLiteral("Time Shift"));
    caption_.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    slider_.setOrientation(Qt::Horizontal);
    slider_.setTickPosition(QSlider::NoTicks);
    slider_.setFocusPolicy(Qt::StrongFocus);
    // The buttons never take the focus by click or Tab, so the arrow keys stay with the slider.
    for (CBmpButton* button : {&rewind_, &fastForward_, &live_, &start_, &pause_})
        button->setFocusPolicy(Qt::NoFocus);

    connect(&slider_, &CSkinSlider::Moved, this, &CTimeShiftPanel::OnSliderMoved);
    connect(&slider_, &CSkinSlider::Committed, this, &CTimeShiftPanel::OnSliderCommitted);
    connect(&pause_, &QAbstractButton::clicked, this, &CTimeShiftPanel::OnPause);
    connect(&start_, &QAbstractButton::clicked, this, [this] { Seek(Rules::kStartPercent); });
    connect(&live_, &QAbstractButton::clicked, this, [this] { Seek(Rules::kLivePercent); });
    // Rewind and fast forward step from where the thumb stands, not from a position freshly read
    // from the target.
    connect(&rewind_, &QAbstractButton::clicked, this,
            [this] { Seek(Rules::RewindPercent(slider_.value())); });
    connect(&fastForward_, &QAbstractButton::clicked, this,
            [this] { Seek(Rules::FastForwardPercent(slider_.value())); });
}

CTimeShiftPanel::~CTimeShiftPanel()
{
    // Detaches before any member is destroyed, so no notification can reach Update while the
    // controls are going away.
    attachment_.Reset();
}

void CTimeShiftPanel::OnInitDialog()
{
    ApplyScheme(colorScheme_);
    for (const ArtPlace& place : GetArtLayout(SkinWindow::TimeShiftPanel)) {
        if (QWidget* control =
                findChild<QWidget*>(QString::number(place.control), Qt::FindDirectChildrenOnly))
            Place(control, place.x, place.y, place.width, place.height);
    }
    PlaceBelowParent();
    slider_.setRange(0, Rules::kSliderMaximum);
    slider_.setPageStep(Rules::kSliderMaximum / 5);
    LoadArt();
    caption_.SetFontName(QStringLiteral("Arial")).SetFontSize(IsLargeGui() ? 14 : 10).SetTransparent(1);
    UpdateEnabled();
    MakeAccessible();
    attachment_.Reset(&notifier_, this);
    slider_.setFocus();
}

void CTimeShiftPanel::LoadArt()
{
    const bool large = IsLargeGui();
    // The thumb uses the same pictures in both looks; the buttons have a set for each.
    slider_.SetThumbBitmaps(Art::Knob, Art::KnobPressed, Art::KnobMask);
    Skin(pause_, kPauseArt, large);
    Skin(rewind_, kRewindArt, large);
    Skin(fastForward_, kFastForwardArt, large);
    Skin(live_, kLiveArt, large);
    Skin(start_, kStartArt, large);
}

void CTimeShiftPanel::ApplyScheme(int scheme)
{
    colorScheme_ = scheme;
    ApplyColorScheme(scheme);
    caption_.SetTextColor(CaptionColorref(scheme)).SetPlate(CaptionPlateColorref(scheme));
}

void CTimeShiftPanel::PlaceBelowParent()
{
    // The size is fixed first, so that docking works with the panel's final size.
    setFixedSize(ScaledBackgroundSize());
    if (mainWindow_)
        WindowDock::DockUnder(*this, *mainWindow_);
    else
        raise();
}

void CTimeShiftPanel::UpdatePosition()
{
    // Leaves thumb and tip alone during a drag; otherwise a position update would pull the thumb
    // out of the user's hand.
    if (dragging_)
        return;
    const double percent = target_.GetPositionPercent();
    slider_.setValue(Rules::SliderPositionFor(percent));
    // Uses the target's own percentage rather than one worked back from the slider's whole steps.
    UpdateTip(percent);
}

void CTimeShiftPanel::UpdateEnabled()
{
    const bool enabled = Rules::ControlsEnabled(uiState_.GetTimeShiftRecord(), target_.IsConnected(),
                                                target_.IsPlaybackOpen());
    // The element type is spelled out because the slider and the buttons are different classes,
    // from which no common type can be deduced.
    for (QWidget* control :
         std::initializer_list<QWidget*>{&slider_, &pause_, &rewind_, &fastForward_, &live_, &start_})
        control->setEnabled(enabled);
    if (!enabled) {
        slider_.setToolTip({});
        // What was paused is gone (time shift off, radio closed): the
        // rebuilt graph plays, so the pause is released too.
        pause_.SetLatched(0);
    }
}

void CTimeShiftPanel::OnPause()
{
    const bool pause = pause_.IsLatched() == 0;
    // The latch is flipped before the target is asked, so if the target's answer arrives through
    // Update during the call, that answer has the last word.
    pause_.SetLatched(pause ? 1 : 0);
    // A refused pause announces nothing; the latch stays until the next answer.
    target_.Pause(pause);
}

void CTimeShiftPanel::Update(CNotification* notification)
{
    const Rules::PauseReaction reaction =
        Rules::ReactTo(notification->code, target_.IsPlayingOtherFile(), target_.IsPlaybackOpen());
    // The latch is optional: without a value, the notification says nothing about pausing and the
    // button keeps its state.
    if (reaction.latch)
        pause_.SetLatched(*reaction.latch ? 1 : 0);
    if (reaction.disablePause)
        pause_.setEnabled(false);
    UpdateEnabled();
}

// While the user holds the thumb or pages, the slider only shows where it
// would go, so neither the engine nor the timer fights the hand; letting go
// seeks once.
void CTimeShiftPanel::OnSliderMoved(int position)
{
    // Stays set until OnSliderCommitted. Only the tip follows the thumb meanwhile, and no seek is
    // sent.
    dragging_ = true;
    UpdateTip(Rules::PercentFor(position));
}

void CTimeShiftPanel::OnSliderCommitted(int position)
{
    target_.SetPositionPercent(Rules::PercentFor(position));
    // dragging_ is cleared only afterwards, so after a drag this call returns at once. For a
    // commit without a move before it, the thumb is set from the target's position.
    UpdatePosition(); // still held after a drag: the thumb stays where it was let go
    dragging_ = false;
}

// The thumb goes where it was sent: the engine moves its play position on
// its own thread, so reading it back at once may still give the old place.
// The status timer shows where the engine is from then on.
void CTimeShiftPanel::Seek(double percent)
{
    target_.SetPositionPercent(percent);
    if (dragging_)
        return;
    slider_.setValue(Rules::SliderPositionFor(percent));
    UpdateTip(percent);
}

void CTimeShiftPanel::UpdateTip(double percent)
{
    const bool playingFile = target_.IsPlaybackOpen();
    slider_.setToolTip(
        QString::fromStdString(Rules::PositionTip(percent, playingFile, target_.SpanSeconds())));
    slider_.NotifyValueTextChanged();
}

bool CTimeShiftPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        return HandleKey(event);
    return CSkinnedWindow::eventFilter(watched, event);
}

// Ctrl is followed here, apart from the main window's flag; every other key
// press goes to the main window's shortcuts first, and what they do not use
// reaches the focused control (the slider's arrows).
bool CTimeShiftPanel::HandleKey(QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    const bool press = event->type() == QEvent::KeyPress;
    if (key->key() == Qt::Key_Control) {
        ctrlHeld_ = press;
        return true;
    }
    if (!press || !shortcuts_)
        return false;
    // A button reached by Tab keeps Space and Return.
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QAbstractButton*>(focus) && focus->window() == this &&
        FocusedControlKeepsKey(focus, key->key(), false))
        return false;
    return shortcuts_(key->key(), key->isAutoRepeat() ? 2 : 1, ctrlHeld_ ? 1 : 0);
}

} // namespace korvo
