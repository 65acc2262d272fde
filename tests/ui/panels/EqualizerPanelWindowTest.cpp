// The equaliser panel with the main window on the simulated receiver and the
// real pipelines: the EQ button and F7, docking with the time-shift panel,
// what a fader, the latch and a preset do to the engine and to
// Preferences.ini, and AM and FM keeping their own settings.
#include "settings/EqualizerPreferences.h"
#include "settings/Preferences.h"
#include "tests/ui/panels/PanelWindowFixture.h"
#include "ui/panels/EqualizerPanel.h"
#include "ui/panels/TimeShiftPanel.h"

#include <QComboBox>
#include <QTest>

namespace korvo::test {
namespace {

constexpr int kOnLatch = 1222;
constexpr int kPresetCombo = 1224;
constexpr int kPreampFader = 1200;
constexpr int k1kFader = 1206;

class EqualizerPanelWindowTest : public PanelWindowFixture {
protected:
    CEqualizerPanel* Panel() const { return windowPanels->EqualizerPanel(); }
    template <typename T> T& PanelControl(int number) { return ControlOf<T>(Panel(), number); }

    EqualizerSettings StoredFromFile(Band band) const
    {
        CPreferences reread;
        reread.LoadPreferences();
        return ReadEqualizer(reread, band);
    }
};

TEST_F(EqualizerPanelWindowTest, TheEqButtonAndF7ShowAndHideThePanelDockedUnderTheWindow)
{
    ASSERT_TRUE(MakeWindowWithPanels());
    auto& button = Control<CBmpButton>(1042);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(Panel(), nullptr); // made on first use
    button.click();
    ASSERT_NE(Panel(), nullptr);
    CEqualizerPanel* first = Panel();
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_EQ(button.IsLatched(), 1);
    EXPECT_EQ(Panel()->geometry(), DockedUnder(window->geometry(), Panel()->size()));

    EXPECT_TRUE(window->HandleShortcutKey(Qt::Key_F7, 1, 0));
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_EQ(button.IsLatched(), 0);
    // F7 pressed in the panel itself reaches the main window's shortcuts.
    window->HandleShortcutKey(Qt::Key_F7, 1, 0);
    ASSERT_TRUE(Panel()->isVisible());
    EXPECT_EQ(Panel(), first); // shown again, not made again
    QTest::keyClick(&PanelControl<CSkinSlider>(k1kFader), Qt::Key_F7);
    EXPECT_FALSE(Panel()->isVisible());

    window->HandleShortcutKey(Qt::Key_F7, 1, 0);
    window->HideToTray();
    EXPECT_FALSE(Panel()->isVisible());
    window->ShowFromTray();
    EXPECT_TRUE(Panel()->isVisible());
}

TEST_F(EqualizerPanelWindowTest, ThePanelOpenAtTheEndIsOpenAtTheNextStart)
{
    ASSERT_TRUE(MakeWindowWithPanels());
    Control<CBmpButton>(1042).click();
    CUiState reread;
    reread.Load(home / "Schedule.ini");
    EXPECT_TRUE(reread.GetEqualizerOpen());
    windowPanels.reset();
    window.reset();

    ASSERT_TRUE(MakeWindowWithPanels());
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_EQ(Control<CBmpButton>(1042).IsLatched(), 1);
    Control<CBmpButton>(1042).click();
    reread.Load(home / "Schedule.ini");
    EXPECT_FALSE(reread.GetEqualizerOpen());
}

TEST_F(EqualizerPanelWindowTest, BothPanelsStackUnderTheWindowAndFollowIt)
{
    ASSERT_TRUE(MakeWindowWithPanels());
    Control<CBmpButton>(1042).click();
    Control<CBmpButton>(1036).click(); // the time-shift panel takes the place under the window
    CTimeShiftPanel* timeShift = windowPanels->TimeShiftPanel();
    ASSERT_NE(timeShift, nullptr);
    EXPECT_EQ(timeShift->geometry(), DockedUnder(window->geometry(), timeShift->size()));
    EXPECT_EQ(Panel()->geometry(), DockedUnder(timeShift->geometry(), Panel()->size()));

    window->move(37, 21);
    EXPECT_EQ(timeShift->geometry(), DockedUnder(window->geometry(), timeShift->size()));
    EXPECT_EQ(Panel()->geometry(), DockedUnder(timeShift->geometry(), Panel()->size()));

    Control<CBmpButton>(1036).click(); // time-shift panel closed: the equaliser moves up
    EXPECT_EQ(Panel()->geometry(), DockedUnder(window->geometry(), Panel()->size()));
}

TEST_F(EqualizerPanelWindowTest, LatchPresetAndFadersReachTheEngineAndTheFile)
{
    ASSERT_TRUE(MakeWindowWithPanels());
    ASSERT_TRUE(Hear(0.2));
    Control<CBmpButton>(1042).click();
    ASSERT_NE(Panel(), nullptr);
    auto& latch = PanelControl<CBmpButton>(kOnLatch);
    auto& presets = PanelControl<QComboBox>(kPresetCombo);
    auto& fader = PanelControl<CSkinSlider>(k1kFader);
    EXPECT_EQ(latch.IsLatched(), 0);
    EXPECT_EQ(presets.currentText(), "Flat");

    latch.click();
    EXPECT_EQ(latch.IsLatched(), 1);
    EXPECT_TRUE(controller->AppliedEqualizer().on);
    EXPECT_TRUE(StoredFromFile(kBandFM).on);

    presets.setCurrentIndex(static_cast<int>(EqualizerPreset::Treble));
    emit presets.activated(presets.currentIndex());
    const EqualizerSettings treble = WithEqualizerPreset(StoredFromFile(kBandFM), EqualizerPreset::Treble);
    EXPECT_EQ(StoredFromFile(kBandFM), treble);
    EXPECT_EQ(fader.value(), 10); // 1 kHz at +1.0 dB
    EXPECT_EQ(PanelControl<CSkinSlider>(kPreampFader).value(), -40);

    // Held (Page Up pressed): heard at once, not yet stored; let go: stored.
    fader.setFocus();
    QTest::keyPress(&fader, Qt::Key_PageUp);
    EXPECT_EQ(fader.value(), 40);
    EXPECT_DOUBLE_EQ(controller->AppliedEqualizer().gainsDb[5], 4.0);
    EXPECT_EQ(controller->AppliedEqualizer().preset, EqualizerPreset::Custom);
    EXPECT_DOUBLE_EQ(StoredFromFile(kBandFM).gainsDb[5], 1.0);
    EXPECT_EQ(presets.currentText(), "Custom");
    QTest::keyRelease(&fader, Qt::Key_PageUp);
    EXPECT_DOUBLE_EQ(StoredFromFile(kBandFM).gainsDb[5], 4.0);
    EXPECT_EQ(StoredFromFile(kBandFM).preset, EqualizerPreset::Custom);
    EXPECT_EQ(fader.toolTip(), "1 kHz: +4.0 dB");

    // The top of the range is +12 dB, however far the keys go.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&fader, Qt::Key_PageUp);
    EXPECT_EQ(fader.value(), 120);
    EXPECT_DOUBLE_EQ(StoredFromFile(kBandFM).gainsDb[5], 12.0);
    EXPECT_TRUE(WaitUntil([&] { return controller->IsEqualizerSettled(); }));
}

TEST_F(EqualizerPanelWindowTest, AmAndFmEachShowTheirOwnSettings)
{
    ASSERT_TRUE(MakeWindowWithPanels());
    Control<CBmpButton>(1042).click();
    auto& latch = PanelControl<CBmpButton>(kOnLatch);
    auto& presets = PanelControl<QComboBox>(kPresetCombo);
    ASSERT_EQ(controller->GetBand(), kBandFM);
    latch.click();
    presets.setCurrentIndex(static_cast<int>(EqualizerPreset::Music));
    emit presets.activated(presets.currentIndex());

    window->OnBand(); // to AM: its own, still untouched settings
    ASSERT_FALSE(IsFmBand(controller->GetBand()));
    EXPECT_EQ(latch.IsLatched(), 0);
    EXPECT_EQ(presets.currentText(), "Flat");
    EXPECT_FALSE(controller->AppliedEqualizer().on);
    presets.setCurrentIndex(static_cast<int>(EqualizerPreset::SpeechAm));
    emit presets.activated(presets.currentIndex());

    window->OnBand(); // back to FM
    EXPECT_EQ(latch.IsLatched(), 1);
    EXPECT_EQ(presets.currentText(), "Music");
    EXPECT_EQ(controller->AppliedEqualizer().preset, EqualizerPreset::Music);
    EXPECT_EQ(StoredFromFile(kBandAM).preset, EqualizerPreset::SpeechAm);
    EXPECT_FALSE(StoredFromFile(kBandAM).on);
}

TEST_F(EqualizerPanelWindowTest, EveryControlHasTheNameItsCaptionShows)
{
    ASSERT_TRUE(MakeWindowWithPanels());
    Control<CBmpButton>(1042).click();
    const struct {
        int control;
        const char* name;
    } names[] = {{1200, "Preamp"}, {1201, "31 Hz"},  {1206, "1 kHz"},
                 {1210, "16 kHz"}, {kOnLatch, "On"}, {kPresetCombo, "Preset"}};
    for (const auto& n : names)
        EXPECT_EQ(PanelControl<QWidget>(n.control).accessibleName(), n.name) << n.control;
    EXPECT_EQ(PanelControl<CSkinLabel>(1216).text(), "1k");
    EXPECT_EQ(PanelControl<CSkinLabel>(1221).text(), "Pre");
    // Each caption labels its control for a screen reader.
    EXPECT_EQ(PanelControl<CSkinLabel>(1225).buddy(), &PanelControl<QComboBox>(kPresetCombo));
    EXPECT_EQ(PanelControl<CSkinLabel>(1223).buddy(), &PanelControl<CBmpButton>(kOnLatch));
    EXPECT_EQ(PanelControl<CSkinLabel>(1216).buddy(), &PanelControl<CSkinSlider>(k1kFader));
    // The panel's title reads as its window's name and the EQ button's.
    const QString title = Control<CBmpButton>(1042).accessibleName();
    EXPECT_EQ(title, "Equaliser");
    EXPECT_EQ(PanelControl<CSkinLabel>(1226).text(), title);
    EXPECT_EQ(Panel()->accessibleName(), title);
    EXPECT_EQ(Panel()->windowTitle(), title);
}

// Tab visits the latch and the preset combo, then the preamp and the bands
// left to right; a focused latch or combo keeps its keys, so Space switches
// the equaliser on instead of muting the radio, while other keys still reach
// the main window. Each fader says its gain in words.
TEST_F(EqualizerPanelWindowTest, TabReachesEveryControlAndTheLatchKeepsSpace)
{
    ASSERT_TRUE(MakeWindowWithPanels());
    Control<CBmpButton>(1042).click();
    auto& latch = PanelControl<CBmpButton>(kOnLatch);
    auto& presets = PanelControl<QComboBox>(kPresetCombo);
    std::vector<QWidget*> expected = {&latch, &presets};
    for (int fader = kPreampFader; fader <= 1210; ++fader)
        expected.push_back(&PanelControl<CSkinSlider>(fader));
    std::vector<QWidget*> chain = {&latch};
    for (QWidget* next = latch.nextInFocusChain(); chain.size() < expected.size();
         next = next->nextInFocusChain())
        if (next->focusPolicy() & Qt::TabFocus)
            chain.push_back(next);
    EXPECT_EQ(chain, expected);
    EXPECT_TRUE(latch.isCheckable());
    EXPECT_EQ(PanelControl<CSkinSlider>(k1kFader).ValueText(), "+0.0 dB");

    Panel()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Panel()));
    latch.setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), &latch);
    QTest::keyClick(&latch, Qt::Key_Space);
    EXPECT_EQ(latch.IsLatched(), 1);
    EXPECT_TRUE(controller->AppliedEqualizer().on);
    EXPECT_FALSE(controller->IsMuted());
    presets.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&presets, Qt::Key_F7); // not the combo's: the main window hides the panel
    EXPECT_FALSE(Panel()->isVisible());
}

} // namespace
} // namespace korvo::test
