#include "ui/panels/TimeShiftPanel.h"

#include "notify/Notification.h"
#include "notify/Subject.h"
#include "settings/UiState.h"
#include "ui/panels/TimeShiftPanelRules.h"
#include "ui/panels/TimeShiftPanelTarget.h"
#include "ui/skin/ArtTable.h"
#include "ui/skin/CaptionColors.h"

#include <QKeyEvent>
#include <array>

namespace korvo {
namespace {

namespace Rules = TimeShiftPanelRules;

constexpr CSkinnedWindow::Backgrounds kBackgrounds = {151, 295, 297, 296, 313, 314};

// A button's pictures: normal, pressed, focused, disabled, mask.
struct ButtonArt {
    std::array<int, 5> normal;
    std::array<int, 5> large;
};
constexpr ButtonArt kPauseArt{{261, 260, 0, 261, 166}, {224, 223, 0, 224, 205}};
constexpr ButtonArt kRewindArt{{278, 277, 0, 278, 253}, {241, 240, 0, 241, 215}};
constexpr ButtonArt kFastForwardArt{{276, 275, 0, 276, 253}, {239, 238, 0, 239, 215}};
constexpr ButtonArt kLiveArt{{274, 273, 0, 274, 253}, {237, 236, 0, 237, 215}};
constexpr ButtonArt kStartArt{{272, 271, 0, 272, 253}, {235, 234, 0, 235, 215}};

void Skin(CBmpButton& button, const ButtonArt& art, bool large)
{
    const auto& n = large ? art.large : art.normal;
    button.SetSkin(n[0], n[1], n[2], n[3], n[4]);
}

} // namespace

CTimeShiftPanel::CTimeShiftPanel(ITimeShiftPanelTarget& target, CSubject& notifier, const CUiState& uiState,
                                 QWidget* mainWindow, int colorScheme, ShortcutHandler shortcuts)
    : CSkinnedWindow(kBackgrounds), target_(target), notifier_(notifier), uiState_(uiState),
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
    for (CBmpButton* button : {&rewind_, &fastForward_, &live_, &start_, &pause_})
        button->setFocusPolicy(Qt::NoFocus);

    connect(&slider_, &CSkinSlider::Scrolled, this, &CTimeShiftPanel::OnScrolled);
    connect(&pause_, &QAbstractButton::clicked, this, &CTimeShiftPanel::OnPause);
    connect(&start_, &QAbstractButton::clicked, this, [this] { Seek(Rules::kStartPercent); });
    connect(&live_, &QAbstractButton::clicked, this, [this] { Seek(Rules::kLivePercent); });
    connect(&rewind_, &QAbstractButton::clicked, this,
            [this] { Seek(Rules::RewindPercent(slider_.value())); });
    connect(&fastForward_, &QAbstractButton::clicked, this,
            [this] { Seek(Rules::FastForwardPercent(slider_.value())); });
}

CTimeShiftPanel::~CTimeShiftPanel()
{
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
    attachment_.Reset(&notifier_, this);
    slider_.setFocus();
}

void CTimeShiftPanel::LoadArt()
{
    const bool large = IsLargeGui();
    slider_.SetThumbBitmaps(266, 268, 267);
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
    caption_.SetTextColor(CaptionColorref(scheme));
}

void CTimeShiftPanel::PlaceBelowParent()
{
    const QSize size = ScaledBackgroundSize();
    setFixedSize(size);
    if (mainWindow_) {
        const QRect main = mainWindow_->geometry();
        move(main.left() + (main.width() - size.width()) / 2, main.top() + main.height());
    }
    raise();
}

void CTimeShiftPanel::UpdatePosition()
{
    if (dragging_)
        return;
    const double percent = target_.GetPositionPercent();
    slider_.setValue(Rules::SliderPositionFor(percent));
    UpdateTip(percent);
}

void CTimeShiftPanel::UpdateEnabled()
{
    const bool enabled = Rules::ControlsEnabled(uiState_.GetTimeShiftRecord(), target_.IsConnected(),
                                                target_.IsPlaybackOpen());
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
    pause_.SetLatched(pause ? 1 : 0);
    // A refused pause announces nothing; the latch stays until the next answer.
    target_.Pause(pause);
}

void CTimeShiftPanel::Update(CNotification* notification)
{
    const Rules::PauseReaction reaction =
        Rules::ReactTo(notification->code, target_.IsPlayingOtherFile(), target_.IsPlaybackOpen());
    if (reaction.latch)
        pause_.SetLatched(*reaction.latch ? 1 : 0);
    if (reaction.disablePause)
        pause_.setEnabled(false);
    UpdateEnabled();
}

// Positions reported while the user holds the thumb or pages only mark the
// slider as held, so neither the engine nor the timer fights the hand; the
// end of the move seeks once.
void CTimeShiftPanel::OnScrolled(CSkinSlider::ScrollCode code, int position)
{
    const auto scroll = static_cast<Rules::ScrollCode>(code);
    const Rules::ScrollCode previous = lastScroll_;
    lastScroll_ = scroll;
    if (!Rules::CommitsPosition(scroll)) {
        dragging_ = true;
        UpdateTip(Rules::PercentFor(position));
        return;
    }
    if (Rules::SeeksAt(scroll, previous)) {
        target_.SetPositionPercent(Rules::PercentFor(position));
        UpdatePosition(); // still held after a drag: the thumb stays where it was let go
    }
    dragging_ = false;
}

void CTimeShiftPanel::Seek(double percent)
{
    target_.SetPositionPercent(percent);
    UpdatePosition();
}

void CTimeShiftPanel::UpdateTip(double percent)
{
    const bool playingFile = target_.IsPlaybackOpen();
    slider_.setToolTip(
        QString::fromStdString(Rules::PositionTip(percent, playingFile, target_.SpanSeconds())));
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
    return shortcuts_(key->key(), key->isAutoRepeat() ? 2 : 1, ctrlHeld_ ? 1 : 0);
}

} // namespace korvo
