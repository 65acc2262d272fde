// The time-shift panel with the main window on the simulated receiver and the
// real pipelines: the button that shows it, docking, F9, the preferences'
// colours, and pausing and moving through what the listener hears.
#include "tests/ui/panels/ModalAnswer.h"
#include "tests/ui/panels/PanelWindowFixture.h"
#include "ui/panels/PreferencesDlg.h"
#include "ui/panels/TimeShiftPanel.h"
#include "ui/skin/CaptionColors.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <cmath>
#include <fstream>

namespace korvo::test {
namespace {

constexpr double kHomeHz = 660.0; // FM 98700
constexpr double kPopHz = 784.0;  // FM 101100

// A stereo 16-bit 44.1 kHz WAV file of `seconds` of a `hz` tone.
void WriteToneWav(const std::string& path, double seconds, double hz)
{
    const auto frames = static_cast<std::uint32_t>(seconds * 44100);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 4);
    out.write("WAVEfmt ", 8);
    for (std::uint32_t v : {16u})
        u32(v);
    for (std::uint16_t v : {1, 2})
        u16(v);
    u32(44100);
    u32(44100 * 4);
    for (std::uint16_t v : {4, 16})
        u16(v);
    out.write("data", 4);
    u32(frames * 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto sample = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * hz * i / 44100.0));
        u16(static_cast<std::uint16_t>(sample));
        u16(static_cast<std::uint16_t>(sample));
    }
}

class TimeShiftPanelWindowTest : public PanelWindowFixture {
protected:
    CTimeShiftPanel* Panel() const { return windowPanels->TimeShiftPanel(); }
    template <typename T> T& PanelControl(int number) { return ControlOf<T>(Panel(), number); }

    // Where the panel docks under the main window at `main`.
    QRect DockedUnderWindow(const QRect& main) const { return DockedUnder(main, Panel()->size()); }

    void DragMainWindow(QPoint from, QPoint by)
    {
        const QPoint global = window->mapToGlobal(from);
        QMouseEvent press(QEvent::MouseButtonPress, from, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(window.get(), &press);
        QMouseEvent move(QEvent::MouseMove, from + by, global + by, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(window.get(), &move);
        QMouseEvent release(QEvent::MouseButtonRelease, from + by, global + by, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(window.get(), &release);
    }

    double Tone(double hz) { return media->Listener().ToneLevel(0, hz, 4410); }

    void TuneTo(int kHz)
    {
        controller->SetFrequency(kHz);
        controller->Tune();
        ASSERT_TRUE(WaitUntil([&] { return receiver->frequencyKHz() == kHz; }));
    }
};

TEST_F(TimeShiftPanelWindowTest, PanelButtonShowsTheDockedPanelAndRemembersIt)
{
    ASSERT_TRUE(MakeWindowWithPanels());
    EXPECT_EQ(Panel(), nullptr); // made on first use
    auto& button = Control<CBmpButton>(1036);
    button.click();
    ASSERT_NE(Panel(), nullptr);
    CTimeShiftPanel* first = Panel();
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_EQ(button.IsLatched(), 1);
    EXPECT_EQ(Panel()->geometry(), DockedUnderWindow(window->geometry()));
    EXPECT_TRUE(store.GetDrawerOpen());

    button.click();
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_EQ(button.IsLatched(), 0);
    EXPECT_FALSE(store.GetDrawerOpen());
    button.click();
    EXPECT_EQ(Panel(), first); // shown again, not made again
    EXPECT_TRUE(Panel()->isVisible());

    CUiState reread;
    reread.Load(home / "Schedule.ini");
    EXPECT_TRUE(reread.GetDrawerOpen());
}

TEST_F(TimeShiftPanelWindowTest, PanelOpenAtStartAndAfterTheTray)
{
    store.Load(home / "Schedule.ini");
    store.SetDrawerOpen(true);
    store.Save();
    ASSERT_TRUE(MakeWindowWithPanels());
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_EQ(Control<CBmpButton>(1036).IsLatched(), 1);

    window->HideToTray();
    EXPECT_FALSE(Panel()->isVisible());
    window->ShowFromTray();
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_EQ(Panel()->geometry(), DockedUnderWindow(window->geometry()));
}

TEST_F(TimeShiftPanelWindowTest, PanelFollowsTheMainWindowWhenItIsDragged)
{
    ASSERT_TRUE(MakeWindowWithPanels());
    Control<CBmpButton>(1036).click();
    ASSERT_NE(Panel(), nullptr);
    const QRect before = window->geometry();
    DragMainWindow(QPoint(4, 4), QPoint(37, 21));
    ASSERT_EQ(window->geometry().topLeft(), before.topLeft() + QPoint(37, 21));
    EXPECT_EQ(Panel()->geometry(), DockedUnderWindow(window->geometry()));
    window->move(15, 9);
    EXPECT_EQ(Panel()->geometry(), DockedUnderWindow(window->geometry()));
}

TEST_F(TimeShiftPanelWindowTest, F9PausesThroughThePanelOnceItExists)
{
    store.Load(home / "Schedule.ini");
    store.SetTimeShiftRecord(true);
    store.Save();
    ASSERT_TRUE(MakeWindowWithPanels());
    EXPECT_TRUE(window->HandleShortcutKey(Qt::Key_F9, 1, 0)); // no panel yet: nothing happens
    EXPECT_EQ(Panel(), nullptr);

    Control<CBmpButton>(1036).click();
    auto& pause = PanelControl<CBmpButton>(1055);
    ASSERT_TRUE(pause.isEnabled());
    window->HandleShortcutKey(Qt::Key_F9, 1, 0);
    EXPECT_EQ(pause.IsLatched(), 1);
    window->HandleShortcutKey(Qt::Key_F9, 1, 0);
    EXPECT_EQ(pause.IsLatched(), 0);
}

TEST_F(TimeShiftPanelWindowTest, ToggleTimeshiftStoresTheChoiceAndTheControlsFollow)
{
    ASSERT_TRUE(MakeWindowWithPanels());
    Control<CBmpButton>(1036).click();
    auto& slider = PanelControl<CSkinSlider>(1033);
    EXPECT_FALSE(slider.isEnabled());
    window->OnToggleTimeShift();
    EXPECT_TRUE(controller->IsTimeShiftOn());
    EXPECT_TRUE(store.GetTimeShiftRecord());
    EXPECT_TRUE(slider.isEnabled());
    window->OnToggleTimeShift();
    EXPECT_FALSE(store.GetTimeShiftRecord());
    EXPECT_FALSE(slider.isEnabled());
}

// Pausing the live radio stops what is heard while the buffer fills; resuming
// goes on from the moment of the pause, and the live end brings back what is
// on the air now.
TEST_F(TimeShiftPanelWindowTest, PauseAndJumpToLiveOnTheLiveRadio)
{
    store.Load(home / "Schedule.ini");
    store.SetTimeShiftRecord(true);
    store.Save();
    ASSERT_TRUE(MakeWindowWithPanels());
    TuneTo(98700);
    Control<CBmpButton>(1036).click();
    ASSERT_TRUE(Hear(0.5));
    ASSERT_GT(Tone(kHomeHz), 0.3);

    auto& pause = PanelControl<CBmpButton>(1055);
    pause.click();
    ASSERT_EQ(pause.IsLatched(), 1); // the engine's "paused" came back
    // The buffer goes on filling: the play position falls behind live, as
    // far behind as the half second heard before the pause.
    ASSERT_TRUE(WaitUntil([&] { return controller->GetPositionPercent() < 50.0; }));
    const auto heardAtPause = media->Listener().FramesHeard();
    TuneTo(101100); // another station goes on the air while paused
    const double percentBefore = controller->GetPositionPercent();
    ASSERT_TRUE(WaitUntil([&] { return controller->GetPositionPercent() < percentBefore - 5.0; }));
    EXPECT_LT(media->Listener().FramesHeard() - heardAtPause, 44100u / 10);
    window->OnStatusTimer();
    EXPECT_LT(PanelControl<CSkinSlider>(1033).value(), 500);

    pause.click();
    EXPECT_EQ(pause.IsLatched(), 0);
    ASSERT_TRUE(Hear(0.2));
    EXPECT_GT(Tone(kHomeHz), 0.3); // from where it paused
    EXPECT_LT(Tone(kPopHz), 0.05);

    PanelControl<CBmpButton>(1117).click();
    EXPECT_EQ(PanelControl<CSkinSlider>(1033).value(), 1000);
    // What was on its way to the speaker plays out first; then the live tone.
    bool live = false;
    for (int i = 0; i < 10 && !live; ++i) {
        ASSERT_TRUE(Hear(0.1));
        live = Tone(kPopHz) > 0.3;
    }
    EXPECT_TRUE(live);
}

TEST_F(TimeShiftPanelWindowTest, PreferencesRepaintTheOpenPanelAndKeepTheVolume)
{
    ASSERT_TRUE(MakeWindowWithPanels());
    Control<CBmpButton>(1036).click();
    ASSERT_NE(Panel(), nullptr);
    const QImage blue = Panel()->Background();
    const QImage mainBlue = window->Background();
    controller->SetVolume(-700);
    const std::string music = home / "Music";
    WhenModalOpens<CPreferencesDlg>([&](CPreferencesDlg& dialog) {
        auto* colors = dialog.findChild<QComboBox*>("1116");
        colors->setCurrentIndex(2); // Silver, whose captions are dark
        emit colors->activated(2);
        dialog.findChild<QLineEdit*>("1101")->setText(QString::fromStdString(music));
        dialog.accept();
    });
    window->OnPreferences();
    EXPECT_EQ(controller->GetPreferences()->GetBkColor(), 2);
    EXPECT_NE(Panel()->Background(), blue);
    EXPECT_NE(window->Background(), mainBlue);
    const QColor dark = ColorFromColorref(CaptionColorref(2));
    EXPECT_EQ(Control<CSkinLabel>(1089).palette().color(QPalette::WindowText), dark); // "Presets"
    EXPECT_EQ(PanelControl<CSkinLabel>(1093).palette().color(QPalette::WindowText), dark);
    std::int32_t volume = 0;
    controller->GetVolume(volume);
    EXPECT_EQ(volume, -700);
    EXPECT_TRUE(controller->IsConnected());
}

// A recorded file being played: the panel comes alive with the playback and
// the slider moves through the file.
TEST_F(TimeShiftPanelWindowTest, PanelSteersAPlayingRecording)
{
    ASSERT_TRUE(MakeWindowWithPanels());
    Control<CBmpButton>(1036).click();
    auto& slider = PanelControl<CSkinSlider>(1033);
    ASSERT_FALSE(slider.isEnabled()); // time shift off, nothing playing

    const std::string file = home / "tone.wav";
    WriteToneWav(file, 20.0, 440.0);
    ASSERT_EQ(controller->PlayFile(file), S_OK);
    Settle();
    EXPECT_TRUE(slider.isEnabled());
    auto& pause = PanelControl<CBmpButton>(1055);
    EXPECT_EQ(pause.IsLatched(), 0);
    pause.click(); // held, so the file does not play out while the test looks
    ASSERT_EQ(pause.IsLatched(), 1);

    // Drag the thumb to the middle of the slider and let go.
    const QPoint from = slider.ThumbRect().center();
    const QPoint to(slider.ThumbCentreX(500), from.y());
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, slider.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&slider, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    ASSERT_TRUE(WaitUntil([&] { return std::abs(controller->GetPositionPercent() - 50.0) < 10.0; }));
    window->OnStatusTimer();
    EXPECT_NEAR(slider.value(), 500, 100);
    EXPECT_TRUE(slider.toolTip().endsWith(QStringLiteral(" of 0:20"))) << slider.toolTip().toStdString();
    pause.click();
    EXPECT_EQ(pause.IsLatched(), 0);
    ASSERT_TRUE(Hear(0.2));
    EXPECT_GT(Tone(440.0), 0.1);

    ASSERT_EQ(controller->EndPlayback(), S_OK);
    Settle();
    EXPECT_FALSE(slider.isEnabled());
    EXPECT_FALSE(pause.isEnabled());
}

// A right click on the panel offers "Save What I Heard", the main window's
// menu of the same name.
TEST_F(TimeShiftPanelWindowTest, RightClickOnThePanelOffersSaveWhatIHeard)
{
    ASSERT_TRUE(MakeWindowWithPanels());
    Control<CBmpButton>(1036).click();
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->contextMenuPolicy(), Qt::CustomContextMenu);
    QString title;
    QStringList entries;
    // The menu runs its own loop; the first turn of it reads and closes it.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            title = menu->title();
            for (QAction* action : menu->actions())
                entries << action->text();
            menu->close();
        }
    });
    emit Panel()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(title, QStringLiteral("Save What I Heard"));
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.front(), QStringLiteral("Save the Last 5 Minutes"));
}

} // namespace
} // namespace korvo::test
