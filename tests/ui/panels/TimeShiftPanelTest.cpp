// The time-shift panel as a widget, over a recording stand-in for the engine.
#include "ui/panels/TimeShiftPanel.h"

#include "notify/Notification.h"
#include "notify/Subject.h"
#include "settings/UiState.h"
#include "ui/panels/TimeShiftPanelTarget.h"
#include "ui/skin/BmpButton.h"
#include "ui/skin/SkinSlider.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace korvo::test {
namespace {

// Stands in for the engine: tests set the public fields to choose what the panel reads, and look
// in seeks and pauses for what it asked. Nothing here sends a notification, so tests send those
// themselves.
class RecordingTarget final : public ITimeShiftPanelTarget {
public:
    double position = 100.0;
    std::vector<double> seeks;
    std::vector<bool> pauses;
    // Setting a failure code makes the engine refuse; the request is still recorded in pauses.
    HResult pauseResult = S_OK;
    bool connected = true;
    bool playbackOpen = false;
    bool otherFile = false;
    double span = 1800.0;

    double GetPositionPercent() override { return position; }
    void SetPositionPercent(double percent) override
    {
        seeks.push_back(percent);
        // The position follows the seek, so the panel's next update reads back the place it asked
        // for, even one outside 0 to 100.
        position = percent;
    }
    HResult Pause(bool pause) override
    {
        pauses.push_back(pause);
        return pauseResult;
    }
    bool IsConnected() override { return connected; }
    bool IsPlaybackOpen() override { return playbackOpen; }
    bool IsPlayingOtherFile() override { return otherFile; }
    double SpanSeconds() override { return span; }
};

struct KeyCall {
    int key, repeat, flags;
};

// Holds everything the panel is built over. With time shift on and the target connected by
// default, the controls start enabled, and tests for disabled states change one of these.
class TimeShiftPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.SetTimeShiftRecord(true);
        // The docking test computes its expected places from these numbers.
        main.setGeometry(200, 150, 357, 233);
        main.show();
    }

    // Replaces any earlier panel. The new one is built before the old one is destroyed, and
    // references or pointers to the old panel or its controls are dangling after that.
    CTimeShiftPanel& MakePanel(bool large = false, int scheme = 0)
    {
        panel = std::make_unique<CTimeShiftPanel>(target, subject, state, &main, scheme,
                                                  [this](int key, int repeat, int flags) {
                                                      keys.push_back({key, repeat, flags});
                                                      // Read at the moment of the key press, so a test can
                                                      // change handlerUses after the panel has been made.
                                                      return handlerUses;
                                                  });
        // Fixes the scale at 96 dpi before the skin is built, so the pixel sizes expected below do
        // not depend on the screen of the test machine.
        panel->SetDotsPerInch(96, 96);
        panel->CreateSkinned(&main, large);
        panel->show();
        return *panel;
    }

    // Throws on an unknown number, which ends the test with a message instead of going on with a
    // null reference. MakePanel() must have run first.
    template <typename T> T& Control(int number)
    {
        auto* control = panel->findChild<T*>(QString::number(number));
        if (!control)
            throw std::runtime_error("no control " + std::to_string(number));
        return *control;
    }
    CSkinSlider& Slider() { return Control<CSkinSlider>(1033); }
    CBmpButton& Pause() { return Control<CBmpButton>(1055); }

    // Tests look at the controls straight after this call without running the event loop, so the
    // panel has to react before Notify() returns.
    void Notify(std::uint16_t code) { subject.Notify(new CNotification(NotifyName::AudioPropChanged, code)); }

    // `buttons` is what is still held after the event: the left button during press and move, none
    // on release. The position is in slider coordinates.
    void SendMouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, Slider().mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&Slider(), &event);
    }

    // Returns whether the event was accepted, which is how tests tell that a key was taken.
    // sendEvent() delivers it before returning.
    bool SendKey(QWidget& to, QEvent::Type type, int key)
    {
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(&to, &event);
        return event.isAccepted();
    }

    std::vector<QWidget*> SixControls()
    {
        return {&Slider(),
                &Pause(),
                &Control<CBmpButton>(1114),
                &Control<CBmpButton>(1115),
                &Control<CBmpButton>(1116),
                &Control<CBmpButton>(1117)};
    }

    RecordingTarget target;
    CSubject subject;
    CUiState state;
    QWidget main;
    std::vector<KeyCall> keys;
    bool handlerUses = false;
    // Declared last so that it is destroyed first: the panel was given target, subject, state and
    // main, and its key handler writes to keys.
    std::unique_ptr<CTimeShiftPanel> panel;
};

// --- Slider -----------------------------------------------------------------------

TEST_F(TimeShiftPanelTest, DraggingSeeksOnceOnReleaseAndTheTimerLeavesTheThumbAlone)
{
    MakePanel();
    target.position = 50.0;
    // Stands for a tick of the status timer, which reads the engine's position: 50.0 percent puts
    // the slider at 500.
    panel->UpdatePosition();
    ASSERT_EQ(Slider().value(), 500);

    const QPoint thumb = Slider().ThumbRect().center();
    SendMouse(QEvent::MouseButtonPress, thumb, Qt::LeftButton);
    ASSERT_TRUE(Slider().isSliderDown());
    SendMouse(QEvent::MouseMove, thumb - QPoint(40, 0), Qt::LeftButton);
    SendMouse(QEvent::MouseMove, thumb - QPoint(80, 0), Qt::LeftButton);
    EXPECT_TRUE(panel->IsDragging());
    EXPECT_TRUE(target.seeks.empty());

    // The status timer ticks while the thumb is held: the thumb stays in hand.
    const int held = Slider().sliderPosition();
    // Makes sure that the drag really moved the thumb; otherwise the checks that follow would
    // prove nothing.
    ASSERT_LT(held, 500);
    // Without the drag this would move the thumb to 900.
    target.position = 90.0;
    panel->UpdatePosition();
    EXPECT_EQ(Slider().sliderPosition(), held);

    SendMouse(QEvent::MouseButtonRelease, thumb - QPoint(80, 0), Qt::NoButton);
    ASSERT_EQ(target.seeks.size(), 1u);
    // The seek uses the place where the thumb was let go, in percent, and not the 90.0 reported
    // meanwhile.
    EXPECT_DOUBLE_EQ(target.seeks[0], held / 10.0);
    EXPECT_FALSE(panel->IsDragging());

    // After the release the timer moves the thumb again: 12.34 percent is 123.4 tenths, rounded to
    // 123.
    target.position = 12.34;
    panel->UpdatePosition();
    EXPECT_EQ(Slider().value(), 123);
}

TEST_F(TimeShiftPanelTest, ClickingBesideTheThumbPagesAndSeeksOnRelease)
{
    MakePanel();
    target.position = 50.0;
    panel->UpdatePosition();
    const QRect thumb = Slider().ThumbRect();
    // Three pixels from the right edge at the height of the thumb, which stands at the middle, so
    // the press lands on the channel to its right.
    const QPoint channel(Slider().width() - 3, thumb.center().y());
    SendMouse(QEvent::MouseButtonPress, channel, Qt::LeftButton);
    EXPECT_TRUE(panel->IsDragging());
    EXPECT_TRUE(target.seeks.empty());
    // The size of a page is left open. The thumb must move right at once, and the single seek must
    // match where it went, on release.
    const int paged = Slider().sliderPosition();
    EXPECT_GT(paged, 500);
    SendMouse(QEvent::MouseButtonRelease, channel, Qt::NoButton);
    ASSERT_EQ(target.seeks.size(), 1u);
    EXPECT_DOUBLE_EQ(target.seeks[0], paged / 10.0);
    EXPECT_FALSE(panel->IsDragging());
}

TEST_F(TimeShiftPanelTest, PositionRoundsToTheNearestTenthOfAPercent)
{
    MakePanel();
    // The first element names std::pair and so fixes the type for the braced ones after it.
    for (const auto& [percent, position] : {std::pair{37.46, 375}, {37.44, 374}, {0.0, 0}, {100.0, 1000}}) {
        target.position = percent;
        panel->UpdatePosition();
        EXPECT_EQ(Slider().value(), position) << percent;
    }
    EXPECT_EQ(Slider().maximum(), 1000);
}

TEST_F(TimeShiftPanelTest, SliderTipSaysHowFarBehindLive)
{
    MakePanel();
    // Three quarters along a span of 600 s leaves 150 s, or 2:30. With a file open, a quarter of
    // 200 s counts from the start, giving 0:50.
    target.span = 600.0;
    target.position = 75.0;
    panel->UpdatePosition();
    EXPECT_EQ(Slider().toolTip(), QStringLiteral("2:30 behind live"));
    target.playbackOpen = true;
    target.span = 200.0;
    target.position = 25.0;
    panel->UpdatePosition();
    EXPECT_EQ(Slider().toolTip(), QStringLiteral("0:50 of 3:20"));
}

// --- Buttons ----------------------------------------------------------------------

TEST_F(TimeShiftPanelTest, JumpButtonsHandTheEngineTheirPositions)
{
    MakePanel();
    // The jump of two percent starts from the slider: 1.0 percent is position 10, and the rewind
    // hands over -1.0 without limiting it. The start and live buttons hand over 0 and 100 from
    // anywhere.
    struct Case {
        int button;
        double from;
        double handed;
    } cases[] = {
        {1115, 1.0, -1.0},                                          // rewind at 10
        {1116, 99.0, 101.0},                                        // fast forward at 990
        {1115, 50.0, 48.0},  {1116, 50.0, 52.0}, {1114, 50.0, 0.0}, // to the start
        {1117, 50.0, 100.0},                                        // to live
    };
    for (const auto& c : cases) {
        target.position = c.from;
        // The slider has to be moved first because the jumps are measured from it.
        panel->UpdatePosition();
        target.seeks.clear();
        Control<CBmpButton>(c.button).click();
        ASSERT_EQ(target.seeks.size(), 1u) << c.button;
        EXPECT_DOUBLE_EQ(target.seeks[0], c.handed) << c.button << " from " << c.from;
    }
}

TEST_F(TimeShiftPanelTest, PauseLatchFollowsTheEnginesAnswer)
{
    MakePanel();
    Pause().click();
    EXPECT_EQ(target.pauses, std::vector<bool>{true});
    // The click latches the button before any notification arrives, and the engine's own "paused"
    // then leaves it latched.
    EXPECT_EQ(Pause().IsLatched(), 1);
    Notify(NotifyCode::AudioPaused);
    EXPECT_EQ(Pause().IsLatched(), 1);
    Pause().click();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(target.pauses, (std::vector<bool>{true, false}));
    Notify(NotifyCode::AudioResumed);
    EXPECT_EQ(Pause().IsLatched(), 0);
}

TEST_F(TimeShiftPanelTest, RefusedPauseKeepsTheLatchUntilTheNextNotification)
{
    MakePanel();
    target.pauseResult = E_FAIL;
    Pause().click();
    // The engine's failure does not undo the latch of the click. A volume change says nothing
    // about pausing, so it stays, until RecordingStarted, which always means running sound here,
    // releases it.
    EXPECT_EQ(Pause().IsLatched(), 1);
    Notify(NotifyCode::VolumeChanged);
    EXPECT_EQ(Pause().IsLatched(), 1);
    Notify(NotifyCode::RecordingStarted);
    EXPECT_EQ(Pause().IsLatched(), 0);
}

TEST_F(TimeShiftPanelTest, F9FromTheMainWindowPressesPause)
{
    MakePanel();
    // Called directly, as from the main window, it must do what a click does: ask the engine to
    // pause and latch the button.
    panel->OnPause();
    EXPECT_EQ(target.pauses, std::vector<bool>{true});
    EXPECT_EQ(Pause().IsLatched(), 1);
}

// --- Enabled states ---------------------------------------------------------------

TEST_F(TimeShiftPanelTest, ControlsAreDisabledWithoutTimeShiftUntilAFilePlays)
{
    state.SetTimeShiftRecord(false);
    MakePanel();
    for (QWidget* control : SixControls())
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // Clicks on disabled buttons must not reach the engine.
    Control<CBmpButton>(1117).click();
    Pause().click();
    EXPECT_TRUE(target.seeks.empty());
    EXPECT_TRUE(target.pauses.empty());

    target.playbackOpen = true;
    // Opening the file in the target changes nothing by itself; the notification makes the panel
    // work out its enabled states again.
    Notify(NotifyCode::PlaybackStarted);
    for (QWidget* control : SixControls())
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
}

TEST_F(TimeShiftPanelTest, EnabledStatesFollowTimeShiftConnectionAndPlayback)
{
    MakePanel();
    struct Case {
        bool timeShift, connected, playback, enabled;
    } cases[] = {{true, true, false, true},
                 {true, false, false, false},
                 {false, true, false, false},
                 {false, false, true, true}};
    for (const auto& c : cases) {
        state.SetTimeShiftRecord(c.timeShift);
        target.connected = c.connected;
        target.playbackOpen = c.playback;
        // No notification is sent for these changes, so the panel is asked to read the three
        // conditions again.
        panel->UpdateEnabled();
        for (QWidget* control : SixControls())
            EXPECT_EQ(control->isEnabled(), c.enabled) << c.timeShift << c.connected << c.playback;
    }
}

TEST_F(TimeShiftPanelTest, APauseIsReleasedWithWhatItPaused)
{
    struct Case {
        const char* what;
        bool timeShift, connected;
    } const cases[] = {{"time shift switched off", false, true}, {"radio closed", true, false}};
    for (const Case& c : cases) {
        // Each case starts from a usable panel, since the one before left a condition changed and
        // its own panel behind.
        state.SetTimeShiftRecord(true);
        target.connected = true;
        target.playbackOpen = false;
        MakePanel();
        Pause().click();
        Notify(NotifyCode::AudioPaused);
        ASSERT_EQ(Pause().IsLatched(), 1) << c.what;
        state.SetTimeShiftRecord(c.timeShift);
        target.connected = c.connected;
        panel->UpdateEnabled();
        // Losing what was paused must release the latch, not only grey the button.
        EXPECT_EQ(Pause().IsLatched(), 0) << c.what;
        state.SetTimeShiftRecord(true);
        target.connected = true;
        // Becoming usable again must not bring the old pause back.
        panel->UpdateEnabled();
        EXPECT_EQ(Pause().IsLatched(), 0) << c.what << ": playing again, unpaused";
    }
}

TEST_F(TimeShiftPanelTest, StoppedPlaybackGreysPauseUntilTheNextUpdate)
{
    state.SetTimeShiftRecord(false);
    target.playbackOpen = true;
    MakePanel();
    // Sets the latch on the button alone; the engine is not asked to pause.
    Pause().SetLatched(1);
    target.playbackOpen = false;
    state.SetTimeShiftRecord(true); // still usable on the live radio afterwards
    // The notification first releases and disables Pause, then the enabled states are worked out
    // anew. Time shift is on and the radio connected, so Pause ends up enabled.
    Notify(NotifyCode::PlaybackStopped);
    EXPECT_EQ(Pause().IsLatched(), 0);
    EXPECT_TRUE(Pause().isEnabled()); // the update after the notification enables it again
    state.SetTimeShiftRecord(false);
    // With time shift off and no file open, the update that follows has no reason to enable Pause
    // again.
    Notify(NotifyCode::RecordingStopped);
    EXPECT_FALSE(Pause().isEnabled());
}

// --- Place and size ---------------------------------------------------------------

TEST_F(TimeShiftPanelTest, SizeFollowsTheLook)
{
    struct Case {
        bool large;
        QSize size;
    } cases[] = {{true, {510, 151}}, {false, {340, 110}}};
    for (const auto& c : cases) {
        MakePanel(c.large);
        EXPECT_EQ(panel->size(), c.size) << c.large;
    }
}

TEST_F(TimeShiftPanelTest, DocksCentredUnderTheMainWindow)
{
    MakePanel();
    // The spare width is halved in whole pixels: 357 - 340 = 17 gives 8, so the left edge is at
    // 208 and the top at 383, right below the window.
    EXPECT_EQ(panel->geometry(), QRect(200 + (357 - 340) / 2, 150 + 233, 340, 110));
    main.setGeometry(420, 80, 300, 200); // narrower than the panel: it hangs over both sides
    panel->PlaceBelowParent();
    // Here the difference is negative: (300 - 340) / 2 is -20, so the left edge lands at 400, and
    // the top at 80 + 200 = 280.
    EXPECT_EQ(panel->geometry(), QRect(420 + (300 - 340) / 2, 280, 340, 110));
    EXPECT_EQ(panel->x(), 400);
}

// --- Keyboard ---------------------------------------------------------------------

TEST_F(TimeShiftPanelTest, KeysGoToTheMainWindowWithThePanelsOwnCtrlFlag)
{
    MakePanel();
    // The events carry no modifiers, so the flag passed on can only come from the panel
    // remembering this press. Ctrl itself is accepted but not forwarded, which is why only two
    // calls are counted.
    EXPECT_TRUE(SendKey(Slider(), QEvent::KeyPress, Qt::Key_Control));
    handlerUses = true;
    SendKey(Slider(), QEvent::KeyPress, Qt::Key_Right);
    EXPECT_TRUE(SendKey(Slider(), QEvent::KeyRelease, Qt::Key_Control));
    SendKey(Slider(), QEvent::KeyPress, Qt::Key_F9);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key, Qt::Key_Right);
    EXPECT_EQ(keys[0].flags, 1);
    EXPECT_EQ(keys[0].repeat, 1);
    EXPECT_EQ(keys[1].key, Qt::Key_F9);
    EXPECT_EQ(keys[1].flags, 0);
    EXPECT_TRUE(target.seeks.empty()); // used by the main window: the slider did not move
}

TEST_F(TimeShiftPanelTest, KeysTheMainWindowLeavesMoveTheSlider)
{
    MakePanel();
    target.position = 50.0;
    panel->UpdatePosition();
    // The main window is asked first and declines, so the key falls through to the slider, which
    // goes one step from 500 to 501 and seeks to 50.1.
    handlerUses = false;
    SendKey(Slider(), QEvent::KeyPress, Qt::Key_Right);
    ASSERT_EQ(keys.size(), 1u);
    ASSERT_EQ(target.seeks.size(), 1u);
    EXPECT_DOUBLE_EQ(target.seeks[0], 50.1);
}

// A button reached by Tab keeps Space and Return for itself; the window's
// shortcut for Space (mute) waits until the focus leaves the buttons.
TEST_F(TimeShiftPanelTest, AFocusedButtonKeepsSpaceAndReturn)
{
    MakePanel();
    panel->activateWindow();
    // QApplication::focusWidget() reports a widget only in the active window, so the focus check
    // has to wait for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    // Were Space or Return forwarded, the handler would take them and record them in keys. An
    // empty list shows that the button kept them.
    handlerUses = true;
    Pause().setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), &Pause());
    QTest::keyClick(&Pause(), Qt::Key_Space);
    QTest::keyClick(&Pause(), Qt::Key_Return);
    EXPECT_TRUE(keys.empty());
    // Space pauses and Return resumes, so each key pressed the button exactly once.
    EXPECT_EQ(target.pauses, (std::vector<bool>{true, false}));
    QTest::keyClick(&Pause(), Qt::Key_F9);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, Qt::Key_F9);
}

TEST_F(TimeShiftPanelTest, ControlsAreNamedAndTheSliderReadsHowFarBehindLive)
{
    MakePanel();
    target.position = 60.0;
    panel->UpdatePosition();
    EXPECT_EQ(panel->windowTitle(), "Time shift");
    // The text for screen readers uses the default span: 40 percent of 1800 s is 720 s, or 12
    // minutes.
    EXPECT_EQ(Slider().ValueText(), "12 minutes behind live");
    for (QWidget* control : SixControls())
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    // A checkable button lets Qt's accessibility report the latch as a checked state.
    EXPECT_TRUE(Pause().isCheckable());
}

} // namespace
} // namespace korvo::test
