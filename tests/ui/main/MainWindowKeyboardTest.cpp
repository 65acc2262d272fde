// The main window from the keyboard: the window holds the focus until the
// first Tab, so the shortcut keys act as before; a control reached by Tab
// keeps its own keys (Space presses a button, the arrows move a slider).
#include "tests/ui/main/MainWindowFixture.h"
#include "ui/main/VolumeScale.h"

#include <QTest>

namespace korvo::test {
namespace {

class MainWindowKeyboardTest : public MainWindowFixture {
protected:
    bool ShowFocused()
    {
        if (!MakeWindow())
            return false;
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }
};

TEST_F(MainWindowKeyboardTest, SpaceMutesUntilTabReachesAButtonThenPressesIt)
{
    ASSERT_TRUE(ShowFocused());
    EXPECT_EQ(QApplication::focusWidget(), window.get()) << "no control is focused at first";
    const int band = controller->GetBand();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(controller->IsMuted());
    controller->SetMute(false);

    auto& bandButton = Control<CBmpButton>(1009);
    bandButton.setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), &bandButton);
    QTest::keyClick(&bandButton, Qt::Key_Space);
    EXPECT_TRUE(WaitUntil([&] { return controller->GetBand() != band; }));
    EXPECT_FALSE(controller->IsMuted()) << "Space went to the focused button, not to the shortcut";
}

TEST_F(MainWindowKeyboardTest, ArrowsMoveAFocusedSliderAndStepPresetsOtherwise)
{
    controller->SetPreset(0, 88100, "A");
    controller->SetPreset(1, 90500, "B");
    ASSERT_TRUE(ShowFocused());
    auto& volume = Control<CSkinSlider>(1043);
    volume.setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), &volume);
    const int before = volume.value();
    const int frequency = controller->GetFrequency();
    QTest::keyClick(&volume, Qt::Key_Left);
    EXPECT_EQ(volume.value(), before - 1);
    std::int32_t value = 0;
    controller->GetVolume(value);
    EXPECT_EQ(VolumeScale::PositionOf(value), before - 1);
    EXPECT_EQ(controller->GetFrequency(), frequency) << "Left moved the slider, not to the previous preset";

    // Back on the window, Right is the shortcut again: the next preset.
    window->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_TRUE(WaitUntil([&] { return controller->GetFrequency() != frequency; }))
        << "Right stepped a preset";
}

} // namespace
} // namespace korvo::test
