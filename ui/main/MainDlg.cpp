// The main window: construction, initialisation, layout and art.
#include "ui/main/MainDlg.h"

#include "app/Prompter.h"
#include "app/RadioController.h"
#include "core/PowerMonitor.h"
#include "platform/Clock.h"
#include "schedule/SchedEvent.h"
#include "schedule/Scheduler.h"
#include "settings/UiState.h"
#include "ui/main/BufferSaveCommands.h"
#include "ui/main/MainMessages.h"
#include "ui/main/QtPresetQuestions.h"
#include "ui/main/RecoveryMessage.h"
#include "ui/main/TuningScale.h"
#include "ui/main/VolumeScale.h"
#include "ui/main/WindowPlacement.h"
#include "ui/panels/SelectorCombos.h"
#include "ui/skin/ArtTable.h"
#include "ui/skin/CaptionColors.h"
#include "ui/skin/WindowDock.h"
#include "ui/skin/WindowingCapabilities.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

namespace korvo {
namespace {

constexpr Colorref kDial = 0xF5DBB0;
constexpr Colorref kBlack = 0x000000;
constexpr Colorref kRecIndicator = 0x0000FF;
const QString kArial = QStringLiteral("Arial");
const QString kRounded = QStringLiteral("Arial Rounded MT Bold");

// The small captions: number and text.
struct Caption {
    int number;
    const char* text;
};
// The order matters: captions_ is filled by the same index, and PlaceControls aligns entry 0,
// "Presets", differently from the rest. The numbers become object names, by which the layout finds
// each caption.
constexpr std::array<Caption, 7> kCaptions = {{{1089, "Presets"},
                                               {1087, "Sched"},
                                               {1088, "EQ"},
                                               {1091, "Band"},
                                               {1093, "Rec"},
                                               {1092, "Seek"},
                                               {1090, "TS"}}};

// A button's pictures: normal, pressed, focused, disabled, mask.
using A = Art;
// Each array is in the order SetSkin takes its pictures, and A::None fills the place of a picture
// the button doesn't have.
struct ButtonArt {
    std::array<Art, 5> normal;
    std::array<Art, 5> large;
};
constexpr ButtonArt kRoundArt{
    {A::RoundButton, A::RoundButtonPressed, A::None, A::None, A::RoundButtonMask},
    {A::RoundButtonLarge, A::RoundButtonPressedLarge, A::None, A::None, A::RoundButtonMaskLarge}};
constexpr ButtonArt kRecordArt{
    {A::RoundButton, A::RecordPressed, A::None, A::None, A::RoundButtonMask},
    {A::RoundButtonLarge, A::RecordPressedLarge, A::None, A::None, A::RoundButtonMaskLarge}};
// The only set with a disabled picture.
constexpr ButtonArt kEqualiserArt{
    {A::RoundButton, A::RoundButtonPressed, A::None, A::RoundButtonDisabled, A::RoundButtonMask},
    {A::RoundButtonLarge, A::RoundButtonPressedLarge, A::None, A::RoundButtonDisabledLarge,
     A::RoundButtonMaskLarge}};
constexpr ButtonArt kSpeakerArt{{A::Speaker, A::None, A::None, A::None, A::SpeakerMask},
                                {A::SpeakerLarge, A::None, A::None, A::None, A::SpeakerMaskLarge}};
constexpr ButtonArt kMuteArt{{A::Mute, A::MutePressed, A::None, A::None, A::MuteMask},
                             {A::MuteLarge, A::MutePressedLarge, A::None, A::None, A::MuteMaskLarge}};
// The same pictures serve both looks here and for the close button; LoadArt has these two buttons
// grow with the window instead.
constexpr ButtonArt kMinimiseArt{{A::Minimise, A::MinimisePressed, A::None, A::None, A::MinimiseMask},
                                 {A::Minimise, A::MinimisePressed, A::None, A::None, A::MinimiseMask}};
constexpr ButtonArt kCloseArt{{A::Close, A::ClosePressed, A::None, A::None, A::CloseMask},
                              {A::Close, A::ClosePressed, A::None, A::None, A::CloseMask}};

void Skin(CBmpButton& button, const ButtonArt& art, bool large)
{
    const auto& n = large ? art.large : art.normal;
    button.SetSkin(n[0], n[1], n[2], n[3], n[4]);
}

} // namespace

// Makes the controls and wires the tray icon and the timer callbacks, but doesn't open the radio
// or start the timers; that waits for Initialize. panels_ falls back to noPanels_, so it is never
// null and is used unchecked throughout.
CMainDlg::CMainDlg(MainDlgServices services, QWidget* parent)
    : CSkinnedWindow(SkinWindow::Main, parent), services_(std::move(services)),
      controller_(services_.controller), scheduler_(services_.scheduler), uiState_(services_.uiState),
      prompter_(services_.prompter), clock_(services_.clock), presetQuestions_(services_.presetQuestions),
      panels_(services_.panels ? services_.panels : &noPanels_), scheduleHost_(controller_, &prompter_),
      core_({controller_, scheduler_, clock_, scheduleHost_, services_.scheduleHost, services_.power}),
      graphEvents_(this),
      sleep_(clock_,
             {[this] { return KeepsAwake(); }, [this](double level) { ApplySleepFade(level); },
              [this] { OnSleepEnd(); }, [this] { ShowStatusTexts(); }},
             this),
      bufferSaves_(std::make_unique<CBufferSaveCommands>(
          controller_, scheduleHost_, scheduler_.GetRecordedList(), clock_, [this] { RefreshStatus(); }))
{
    // The window owns the question object only when it had to make one; presetQuestions_ is the
    // pointer to use in either case.
    if (!presetQuestions_) {
        ownPresetQuestions_ = std::make_unique<QtPresetQuestions>(controller_, this);
        presetQuestions_ = ownPresetQuestions_.get();
    }
    if (!services_.endProcess)
        services_.endProcess = [](int code) { std::exit(code); };
    setObjectName(QStringLiteral("139"));
    CreateControls();
    // The tray icon is wired when the window is made, before it initialises.
    trayIcon_.SetNotificationWnd(this);
    trayIcon_.SetIcon(CTrayIcon::kTrayIconId);
    if (QMenu* trayMenu = trayIcon_.Menu()) {
        // The sleep entries go above a separator placed just before Exit. Without an Exit action,
        // null is passed as the place.
        QAction* exit = trayMenu->findChild<QAction*>(QString::number(CTrayIcon::kExitCommand));
        sleep_.FollowMenu(*trayMenu, exit ? trayMenu->insertSeparator(exit) : nullptr);
    }
    core_.Timers().SetStatusTick([this] { OnStatusTimer(); });
    core_.Timers().SetScheduleTick([this] { OnScheduleTimer(); });
}

CMainDlg::~CMainDlg()
{
    // The filter sits on the application and the controller lives on after the window, so both
    // must let go of it here. graphEvents_ is a member and would leave the controller a dangling
    // pointer.
    qApp->removeEventFilter(this);
    controller_.SetNotifyWindow(nullptr);
    controller_.SetDeviceNotifyWindow(nullptr);
}

void CMainDlg::SetPanels(MainWindowPanels* panels)
{
    // Null brings back noPanels_, which keeps panels_ usable without a check.
    panels_ = panels ? panels : &noPanels_;
}

bool CMainDlg::Initialize()
{
    CreateSkinned(nullptr, uiState_.GetLargeGUI());
    // The result is what OnInitDialog stored in initialised_: whether OpenRadio let the start go
    // on.
    return initialised_;
}

// The order is look and layout, then the radio, the stored schedule, the timers and last the
// control signals. When OpenRadio returns false the rest is skipped, so no timer runs and no
// control is connected.
void CMainDlg::OnInitDialog()
{
    ApplyScheme(controller_.GetPreferences()->GetBkColor());
    PlaceWindow();
    PlaceControls();
    LoadArt();
    StyleLabels();
    MakeAccessible();
    muteIndicator_.clear();
    recIndicator_.clear();

    // Attached before the radio opens, so that what the controller reports while opening already
    // reaches the window.
    controllerAttachment_.Reset(&controller_, this);
    controller_.SetNotifyWindow(&graphEvents_);
    controller_.SetDeviceNotifyWindow(this);
    // Asked for ahead of OpenRadio, so the radio opens with time shift already requested.
    if (uiState_.GetTimeShiftRecord())
        controller_.SetTimeShift(true);
    FillPresetCombo(presets_, controller_, true);
    initialised_ = OpenRadio();
    if (!initialised_)
        return;
    SelectCurrentPreset();
    // The slider counts positions from 0, not frequencies. Its top comes from CTuningScale and
    // varies with the stored FM preference.
    tuning_.setRange(0, CTuningScale(controller_.GetPreferences()->GetFMFreqPref()).FmMaximum());
    tuning_.setSingleStep(1);
    volume_.setRange(0, VolumeScale::kSliderMaximum);

    const auto recovered = core_.RecoverAndLoadSchedule(&uiState_);
    if (recovered)
        AnnounceRecovered(recovered->path, recovered->seconds);
    AnnounceSettingsReset();
    // Attached after the schedule is loaded, so notifications sent during the load don't reach the
    // window, and before the timers start, so those of the first tick do.
    schedulerAttachment_.Reset(&scheduler_, this);
    StartTimers();
    UpdateControlStates();
    UpdateTuningDisplay();
    ShowBand(controller_.GetBand());
    OnVolumeChanged();
    // No click happens here, so the button is latched by hand to agree with the panel that is
    // opened. The equaliser below does the same.
    if (uiState_.GetDrawerOpen()) {
        timeShiftButton_.SetLatched(1);
        panels_->ShowTimeShiftPanel(true);
    }
    if (uiState_.GetEqualizerOpen()) {
        eqButton_.SetLatched(1);
        panels_->ShowEqualizerPanel(true);
    }
    // Connected last, so the ranges, positions and latches set above can't come back through these
    // signals as if the user had made them.
    ConnectControls();
    // Installed on the application, the filter sees events for every object in it, not just this
    // window's; the destructor takes it off.
    qApp->installEventFilter(this);
    // The power monitor is optional; without one the window gets no suspend or resume calls.
    if (services_.power) {
        connect(services_.power, &PowerMonitor::Suspending, this, &CMainDlg::OnSuspend);
        connect(services_.power, &PowerMonitor::Resumed, this, &CMainDlg::OnResume);
    }
}

void CMainDlg::CreateControls()
{
    const auto name = [](QWidget& control, int number) { control.setObjectName(QString::number(number)); };
    // The controls are members, not heap objects. They are destroyed before the QWidget base and
    // leave its child list as they go, so having this parent doesn't make Qt delete them a second
    // time.
    for (QWidget* control : std::initializer_list<QWidget*>{
             &scale_, &tuning_, &frequency_, &bandName_, &muteIndicator_, &recIndicator_, &status_, &volume_,
             &presets_, &bandButton_, &seekButton_, &recordButton_, &scheduleButton_, &eqButton_,
             &timeShiftButton_, &muteButton_, &speakerButton_, &minimiseButton_, &closeButton_})
        control->setParent(this);
    // These numbers are the keys PlaceControls uses to match controls with the art layout. A
    // control whose name isn't in the layout is never placed.
    name(frequency_, 1040);
    name(bandName_, 1078);
    name(muteIndicator_, 1050);
    name(recIndicator_, 1052);
    name(status_, 1046);
    name(scale_, 1083);
    name(tuning_, 1045);
    name(volume_, 1043);
    name(presets_, 1044);
    name(bandButton_, 1009);
    name(seekButton_, 1008);
    name(recordButton_, 1037);
    name(scheduleButton_, 1041);
    name(eqButton_, 1042);
    name(timeShiftButton_, 1036);
    name(muteButton_, 1049);
    name(speakerButton_, 1048);
    name(minimiseButton_, 1047);
    name(closeButton_, 1051);
    for (std::size_t i = 0; i < kCaptions.size(); ++i) {
        captions_[i].setParent(this);
        name(captions_[i], kCaptions[i].number);
        captions_[i].setText(QString::fromLatin1(kCaptions[i].text));
    }
    bandName_.setText(QStringLiteral("FM"));
    frequency_.setAlignment(Qt::AlignCenter);
    bandName_.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The list, sliders and buttons never take keyboard focus, so keys such as Left and Right,
    // which step the presets, aren't used up by whichever control was clicked last.
    presets_.setFocusPolicy(Qt::NoFocus);
    for (CSkinSlider* slider : {&tuning_, &volume_}) {
        slider->setOrientation(Qt::Horizontal);
        slider->setFocusPolicy(Qt::NoFocus);
    }
    for (CBmpButton* button :
         {&bandButton_, &seekButton_, &recordButton_, &scheduleButton_, &eqButton_, &timeShiftButton_,
          &muteButton_, &speakerButton_, &minimiseButton_, &closeButton_})
        button->setFocusPolicy(Qt::NoFocus);
    // The picture lies over the dial; the needle's slider above it.
    scale_.lower();
}

void CMainDlg::PlaceControls()
{
    // Layout entries without a matching control are skipped. Only direct children are searched, so
    // a widget deeper down with the same number can't be moved by mistake.
    for (const ArtPlace& place : GetArtLayout(SkinWindow::Main)) {
        if (QWidget* control =
                findChild<QWidget*>(QString::number(place.control), Qt::FindDirectChildrenOnly))
            Place(control, place.x, place.y, place.width, place.height);
    }
    // A drop-down list's template height counts its open list; closed it is
    // one line high, centred where the template puts its first line.
    QRect combo = presets_.geometry();
    // Twelve template units, converted to pixels for the current look; only the height from the
    // layout is replaced.
    const int lineHeight = DluRect(0, 0, 0, 12).height();
    presets_.setGeometry(combo.x(), combo.y(), combo.width(), lineHeight);
    // Captions are centred under (or beside) their buttons.
    for (CSkinLabel& caption : captions_)
        caption.setAlignment(Qt::AlignCenter);
    // Entry 0 is "Presets", which stands beside its control. It must come after the loop, which
    // centres every caption.
    captions_[0].setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void CMainDlg::LoadArt()
{
    const bool large = IsLargeGui();
    // The window's own buttons grow with it; every other button has large
    // art of its own and keeps the size of its art.
    GrowWithWindow(minimiseButton_);
    GrowWithWindow(closeButton_);
    for (CBmpButton* button : {&bandButton_, &seekButton_, &timeShiftButton_, &scheduleButton_})
        Skin(*button, kRoundArt, large);
    Skin(recordButton_, kRecordArt, large);
    Skin(eqButton_, kEqualiserArt, large);
    Skin(speakerButton_, kSpeakerArt, large);
    Skin(muteButton_, kMuteArt, large);
    Skin(minimiseButton_, kMinimiseArt, large);
    Skin(closeButton_, kCloseArt, large);
    tuning_.captureAtChannel = true;
    if (large) {
        tuning_.SetThumbBitmaps(Art::NeedleLarge, Art::NeedlePressedLarge, Art::NeedleMaskLarge);
        volume_.SetThumbBitmaps(Art::KnobLarge, Art::KnobPressedLarge, Art::KnobMaskLarge);
    } else {
        tuning_.SetThumbBitmaps(Art::Needle, Art::NeedlePressed, Art::NeedleMask);
        volume_.SetThumbBitmaps(Art::Knob, Art::KnobPressed, Art::KnobMask);
    }
    scale_.fillColor = kDial;
    scale_.fillFlag = 1;
    // The dial starts with the FM picture, matching the "FM" set in CreateControls; OnInitDialog
    // calls ShowBand with the controller's band once the radio is open.
    scale_.SetBitmap(ForLook(large, Art::FmScale, Art::FmScaleLarge));
}

void CMainDlg::StyleLabels()
{
    const bool large = IsLargeGui();
    // The sizes go with the labels in the next array by index: status 10 or 14, frequency 40 or
    // 52, band name 20 or 32.
    const int sizes[3] = {large ? 14 : 10, large ? 52 : 40, large ? 32 : 20};
    CSkinLabel* dial[3] = {&status_, &frequency_, &bandName_};
    for (int i = 0; i < 3; ++i)
        dial[i]->SetBkColor(kDial).SetTextColor(kBlack).SetFontName(kArial).SetFontSize(sizes[i]);
    for (CSkinLabel& caption : captions_)
        caption.SetFontName(kArial).SetFontSize(large ? 14 : 10).SetTransparent(1);
    muteIndicator_.SetBkColor(kDial).SetTextColor(kBlack).SetFontName(kRounded).SetFontSize(large ? 18 : 14);
    recIndicator_.SetFontName(kRounded).SetFontSize(large ? 18 : 14).SetTextColor(kRecIndicator);
    ColorCaptions(controller_.GetPreferences()->GetBkColor());
    QFont comboFont(kArial);
    // Set in pixels, not points, so the text keeps its proportion to the bitmap art whatever the
    // screen's resolution.
    comboFont.setPixelSize(large ? 15 : 11);
    presets_.setFont(comboFont);
}

// Captions are engraved in the faceplate's own ink; "Rec" is always red, as
// light or deep as the scheme's ink.
void CMainDlg::ColorCaptions(int scheme)
{
    for (std::size_t i = 0; i < kCaptions.size(); ++i) {
        // 1093 is the number of "Rec" in kCaptions; renumbering it there would lose the red.
        captions_[i].SetTextColor(kCaptions[i].number == 1093 ? RecCaptionColorref(scheme)
                                                              : CaptionColorref(scheme));
        captions_[i].SetPlate(CaptionPlateColorref(scheme));
    }
}

// The captions carry colours of their own, so they have to be set along with the window's.
// StyleLabels calls ColorCaptions again, so the order of the two during start doesn't matter.
void CMainDlg::ApplyScheme(int scheme)
{
    ApplyColorScheme(scheme);
    ColorCaptions(scheme);
}

void CMainDlg::PlaceWindow()
{
    // The size and the attached windows are settled before the early return, because they are
    // needed even where the program can't choose its position.
    const QSize size = ScaledBackgroundSize();
    setFixedSize(size);
    FitAttachedWindows();
    if (!CurrentWindowingCapabilities().placesTopLevels)
        return; // the compositor places the window
    const WindowOrigin origin = PlaceMainWindow(uiState_.GetWindowPosition(), WindowDock::PrimaryWorkArea());
    move(origin.x, origin.y);
}

void CMainDlg::ConnectControls()
{
    connect(&bandButton_, &QAbstractButton::clicked, this, &CMainDlg::OnBand);
    connect(&seekButton_, &QAbstractButton::clicked, this, &CMainDlg::OnSeekUp);
    connect(&recordButton_, &QAbstractButton::clicked, this, &CMainDlg::OnInstantRecord);
    connect(&timeShiftButton_, &QAbstractButton::clicked, this, &CMainDlg::OnTimeShiftButton);
    connect(&eqButton_, &QAbstractButton::clicked, this, &CMainDlg::OnEqualizerButton);
    connect(&scheduleButton_, &QAbstractButton::clicked, this, &CMainDlg::OnScheduleButton);
    connect(&muteButton_, &QAbstractButton::clicked, this, &CMainDlg::OnMuteToggle);
    connect(&minimiseButton_, &QAbstractButton::clicked, this, &QWidget::showMinimized);
    connect(&closeButton_, &QAbstractButton::clicked, this, &CMainDlg::OnCloseToTray);
    // QComboBox emits activated only when the user picks an entry, so selecting the current preset
    // from code doesn't tune the radio again.
    connect(&presets_, &QComboBox::activated, this, &CMainDlg::OnPresetChosen);
    connect(&tuning_, &CSkinSlider::Moved, this, &CMainDlg::OnTuningMoved);
    connect(&tuning_, &CSkinSlider::Committed, this, &CMainDlg::OnTuningCommitted);
    // The flag tells the two signals apart: false while the knob is being moved, true when the
    // position is committed.
    connect(&volume_, &CSkinSlider::Moved, this, [this](int position) { OnVolumeMoved(position, false); });
    connect(&volume_, &CSkinSlider::Committed, this, [this](int position) { OnVolumeMoved(position, true); });
    connect(&trayIcon_, &CTrayIcon::Notification, this, [this](int id, TrayMouse message) {
        // A left press opens the window, and the message still goes on to the tray icon, which
        // handles the rest of its own notifications.
        if (message == TrayMouse::LeftButtonDown)
            OnOpenWindow();
        trayIcon_.OnTrayNotification(id, message);
    });
    // The tray menu offers "Save What I Heard" above "Exit".
    QAction* exit = nullptr;
    // Exit is found by the command number in its data. If none matches, `exit` stays null and
    // AddMenu puts the submenu at the end.
    for (QAction* action : trayIcon_.Menu()->actions())
        if (action->data().toInt() == CTrayIcon::kExitCommand)
            exit = action;
    bufferSaves_->AddMenu(*trayIcon_.Menu(), exit);
    connect(&trayIcon_, &CTrayIcon::Command, this, [this](int command) {
        if (command == CTrayIcon::kOpenWindowCommand)
            OnOpenWindow();
        else if (command == CTrayIcon::kExitCommand)
            OnExit();
    });
}

// Opens radio and audio with the stored state. The receiver held by another
// program ends the process.
bool CMainDlg::OpenRadio()
{
    // Only Held stops the start. Any other result counts as success here, so true doesn't mean
    // that the radio is open; RadioOpen answers that.
    if (core_.OpenEx().how != RadioOpening::Held)
        return true;
    ShowMessage(MainMessages::kRadioHeld);
    services_.endProcess(-1);
    // Reached only when the caller supplied an endProcess that returns, since the default is
    // std::exit. False then makes OnInitDialog stop and Initialize fail.
    return false;
}

void CMainDlg::StartTimers()
{
    core_.StartTimers(!hiddenInTray_);
}

void CMainDlg::OnStatusTimer()
{
    panels_->UpdateTimeShiftPosition();
    core_.OnStatusTimer();
    // Comes after the core's tick, so the text shows the state that tick left behind.
    RefreshStatus();
}

void CMainDlg::OnScheduleTimer()
{
    core_.OnScheduleTimer();
    // Asked after the core's tick, so an event started by this very tick shows at once. With no
    // event running, the text is left to the status timer.
    if (EventRunning())
        RefreshStatus();
}

bool CMainDlg::RadioOpen() const
{
    return core_.RadioOpen();
}

bool CMainDlg::EventRunning() const
{
    return scheduler_.IsRunning();
}

void CMainDlg::AnnounceRecovered(const std::string& path, double seconds)
{
    prompter_.ShowMessage(RecoveredRecordingMessage(path, seconds), "Korvo", MessageButtons::Ok,
                          MessageIcon::Information);
}

// Stored settings that could not be used were put back to their defaults
// when they were read; the user learns which, once, at start.
void CMainDlg::AnnounceSettingsReset()
{
    const std::string notice = controller_.GetPreferences()->GetResetNotice();
    // An empty notice means that nothing was reset, and no message appears.
    if (!notice.empty())
        prompter_.ShowMessage(notice, "Korvo", MessageButtons::Ok, MessageIcon::Information);
}

void CMainDlg::ShowMessage(const char* text)
{
    prompter_.ShowMessage(text, MainMessages::kCaption, MessageButtons::Ok, MessageIcon::Exclamation);
}

} // namespace korvo
