// The main window in process on the simulated receiver: placement, dial,
// volume, presets, keys, status line, close and Exit.
#include "notify/Notification.h"
#include "tests/support/LockHolder.h"
#include "tests/ui/main/MainWindowFixture.h"
#include "ui/main/BufferSaveCommands.h"
#include "ui/main/MainMessages.h"
#include "ui/skin/SkinArt.h"

#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace korvo::test {
namespace {

using MainWindowTest = MainWindowFixture;

// The stored rectangle is left, top, right, bottom, so 5000..5370 by 5000..5226 is a window of 370
// x 226. The first half checks that a place off the screen is replaced by (20, 20) with the size
// kept, the second that a place on the screen is used as stored.
TEST_F(MainWindowTest, SavedPlaceOffTheScreenOpensAtTwentyTwenty)
{
    store.Load(home / "Schedule.ini");
    store.SetWindowPosition({5000, 5000, 5370, 5226});
    store.Save();
    ASSERT_TRUE(MakeWindow());
    EXPECT_EQ(window->pos(), QPoint(20, 20));
    EXPECT_EQ(window->size(), QSize(370, 226));

    // The first window has to be gone before the new place is saved and a second window is made
    // from it.
    window.reset();
    store.SetWindowPosition({100, 120, 470, 346});
    store.Save();
    ASSERT_TRUE(MakeWindow());
    EXPECT_EQ(window->pos(), QPoint(100, 120));
}

// The lock is taken before the window is made, so the start itself has to notice it. MakeWindow
// then returns false, the end code is -1 and the user sees one message.
TEST_F(MainWindowTest, RadioHeldByAnotherProgramEndsTheProcess)
{
    LockHolder other("Korvo");
    ASSERT_TRUE(other.acquired());
    EXPECT_FALSE(MakeWindow());
    EXPECT_EQ(endedWith, -1);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "Korvo is already running.");
    EXPECT_EQ(prompter.messages[0].caption, "Error");
}

// One row of the tuning table: the FM step preference, the slider's last position under it, the
// position to commit and the frequency expected there.
struct SliderCase {
    int fmFreqPref;
    // The last position, not the number of positions: 100 stands for 101 channels, since position
    // 0 is one too.
    int maximum;
    int position;
    int kHz;
};

class TuningSliderTest : public MainWindowFixture, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(TuningSliderTest, CommittedPositionTunesTheReceiver)
{
    const SliderCase c = GetParam();
    // Set before the window is made, because the slider's range is checked straight after the
    // start with no refresh between.
    controller->GetPreferences()->SetFMFreqPref(c.fmFreqPref);
    ASSERT_TRUE(MakeWindow());
    auto& slider = Control<CSkinSlider>(1045);
    ASSERT_EQ(slider.maximum(), c.maximum);
    slider.setValue(c.position);
    // setValue only moves the handle. The signal is emitted by hand, as no mouse is released here,
    // and it is what tunes the receiver.
    emit slider.Committed(c.position);
    EXPECT_EQ(controller->GetFrequency(), c.kHz);
    EXPECT_EQ(receiver->frequencyKHz(), c.kHz);
    // Tuning reports the new frequency back to the window, and the slider must come out of that at
    // the same position.
    EXPECT_EQ(slider.value(), c.position);
}

// Preferences 0 and 1 step by 200 kHz, from 87900 and from 88000; preference 2 steps by 100 kHz
// from 87900. So position 1 gives 88100, 88200 and 88000, and position 200 under preference 2
// gives 87900 + 200 x 100 = 107900.
INSTANTIATE_TEST_SUITE_P(FmChannels, TuningSliderTest,
                         ::testing::Values(SliderCase{0, 100, 0, 87900}, SliderCase{0, 100, 1, 88100},
                                           SliderCase{1, 100, 0, 88000}, SliderCase{1, 100, 1, 88200},
                                           SliderCase{2, 200, 0, 87900}, SliderCase{2, 200, 1, 88000},
                                           SliderCase{2, 200, 200, 107900}));

// The figures fit a dial from 530 to 1710 kHz in 10 kHz steps: position 47 is 530 + 47 x 10 =
// 1000, and the last position is (1710 - 530) / 10 = 118. AM frequencies are shown in kHz, without
// a decimal point.
TEST_F(MainWindowTest, AmSliderPosition47Tunes1000KHz)
{
    ASSERT_TRUE(MakeWindow());
    // The window starts on FM, so one press leads to AM. The band button is latched for FM and
    // released for AM.
    window->OnBand();
    ASSERT_EQ(controller->GetBand(), kBandAM);
    EXPECT_EQ(Control<CBmpButton>(1009).IsLatched(), 0);
    auto& slider = Control<CSkinSlider>(1045);
    EXPECT_EQ(slider.maximum(), 118);
    emit slider.Committed(47);
    EXPECT_EQ(controller->GetFrequency(), 1000);
    EXPECT_EQ(Control<CSkinLabel>(1040).text(), "1000");
    EXPECT_EQ(Control<CSkinLabel>(1078).text(), "AM");
    window->OnBand();
    EXPECT_EQ(Control<CBmpButton>(1009).IsLatched(), 1);
}

// Between Moved and Committed the slider belongs to the hand: the label previews the position, the
// controller keeps its frequency, and changes from elsewhere don't move the handle.
TEST_F(MainWindowTest, DraggedTuningSliderIsLeftAloneByFrequencyChanges)
{
    ASSERT_TRUE(MakeWindow());
    auto& slider = Control<CSkinSlider>(1045);
    const int before = controller->GetFrequency();
    // Position 10 is 87.9 + 10 x 0.1 = 88.9 MHz, which is the text the label previews.
    slider.setValue(10);
    emit slider.Moved(10);
    EXPECT_EQ(controller->GetFrequency(), before);       // only shown while dragged
    EXPECT_EQ(Control<CSkinLabel>(1040).text(), "88.9"); // 0.1 MHz steps by default
    // A change that does not come from the slider. If the slider followed it, the value would jump
    // from 10 to 132.
    controller->SetFrequency(101100);
    controller->Tune();
    EXPECT_EQ(slider.value(), 10);
    emit slider.Committed(10);
    EXPECT_EQ(controller->GetFrequency(), 88900);
    // The same change as before, now after the commit. (101100 - 87900) / 100 = 132 is where the
    // handle has to go.
    controller->SetFrequency(101100);
    EXPECT_EQ(slider.value(), 132); // committed: it follows again
}

// Covers both ends of the link between knob and engine: a commit sets the volume, a key step moves
// the knob, and while the knob is dragged the engine's changes leave it alone.
TEST_F(MainWindowTest, VolumeSliderAndUpStep)
{
    ASSERT_TRUE(MakeWindow());
    auto& volume = Control<CSkinSlider>(1043);
    volume.setValue(50);
    emit volume.Committed(50);
    std::int32_t value = 0;
    controller->GetVolume(value);
    EXPECT_EQ(value, -100);
    // The step raises the volume from -100 to -91, past what the top position stands for. The
    // engine takes it, while the knob has no position left to show it.
    EXPECT_TRUE(window->HandleShortcutKey(Qt::Key_Up, 1, 0));
    controller->GetVolume(value);
    EXPECT_EQ(value, -91);
    EXPECT_EQ(volume.value(), 50); // the slider ends at 50

    volume.setValue(20);
    emit volume.Moved(20);
    // -100 is the volume of position 50, as seen above, so a knob that followed the engine would
    // leave 20 here.
    controller->SetVolume(-100);
    EXPECT_EQ(volume.value(), 20); // left alone while dragged
    // The commit ends the drag and sets the volume of position 20. The Down key then starts from
    // there and the knob follows again, to 19.
    emit volume.Committed(20);
    EXPECT_TRUE(window->HandleShortcutKey(Qt::Key_Down, 1, 0));
    EXPECT_EQ(volume.value(), 19);
}

// Mute is set through the space key and cleared directly on the controller, so the button and the
// caption have to take their state from the controller and not from the last key pressed.
TEST_F(MainWindowTest, MuteFollowsTheButtonSpaceAndTheEngine)
{
    ASSERT_TRUE(MakeWindow());
    EXPECT_TRUE(window->HandleShortcutKey(Qt::Key_Space, 1, 0));
    EXPECT_TRUE(controller->IsMuted());
    EXPECT_EQ(Control<CSkinLabel>(1050).text(), "Mute");
    controller->SetMute(false);
    window->RefreshStatus();
    EXPECT_EQ(Control<CBmpButton>(1049).IsLatched(), 0);
    EXPECT_EQ(Control<CSkinLabel>(1050).text(), "");
}

// The preset list starts with two commands, 0 for a new preset and 1 for removing one, and the
// presets follow from index 2. The slot counts from 0, but the prompt shows it counted from 1.
TEST_F(MainWindowTest, NewPresetStoresTheTypedFrequencyAndTunesIt)
{
    ASSERT_TRUE(MakeWindow());
    // The answer is text as typed, in MHz; it is stored in kHz, so "101.1" becomes 101100.
    questions.newPreset = PresetAnswer{"Pop", "101.1"};
    window->OnPresetChosen(0);
    ASSERT_EQ(questions.prompts, std::vector<std::string>{"Preset #1"});
    EXPECT_EQ(controller->GetPresetFrequency(0), 101100);
    EXPECT_EQ(controller->GetPresetName(0), "Pop");
    EXPECT_EQ(controller->GetFrequency(), 101100);
    auto& combo = Control<QComboBox>(1044);
    // Two commands and one preset make three entries, and slot 0 sits at index 0 + 2.
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), 2);
}

// A long name is cut to the limit rather than refused: the preset is stored with its frequency,
// and one message tells the user about the cut. The 300 letters must stay above
// kMaxPresetNameLength for this to test anything.
TEST_F(MainWindowTest, NewPresetWithANameTooLongToKeepIsShortenedAndSaysSo)
{
    ASSERT_TRUE(MakeWindow());
    questions.newPreset = PresetAnswer{std::string(300, 'n'), "101.1"};
    window->OnPresetChosen(0);
    EXPECT_EQ(controller->GetPresetName(0), std::string(CPreferences::kMaxPresetNameLength, 'n'));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, MainMessages::kPresetNameShortened);
    EXPECT_EQ(controller->GetPresetFrequency(0), 101100);
}

// WCAG 2 relative luminance of an sRGB colour, and the contrast of two.
double Luminance(const QColor& color)
{
    // Undoes the sRGB transfer curve for one channel of 0 to 255. Channels up to 10 (10 / 255 =
    // 0.0392) take the straight part near black, and from 11 on the power curve applies.
    auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * linear(color.red()) + 0.7152 * linear(color.green()) + 0.0722 * linear(color.blue());
}
// The order of the two colours does not matter, as the lighter one is put on top. Equal colours
// give 1, and white against black gives 1.05 / 0.05 = 21.
double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The "Rec" caption as rendered on the Black faceplate: its strongest ink
// pixel against the faceplate colour most of its box shows.
TEST_F(MainWindowTest, RecCaptionMeetsTheContrastOfReadableTextOnTheBlackScheme)
{
    ASSERT_TRUE(MakeWindow());
    window->show();
    constexpr int kBlack = 3;
    for (int scheme : {kBlack}) {
        window->ApplyScheme(scheme);
        // The caption is measured in a picture of the whole window, so what lies behind the text
        // is the faceplate as drawn and not the label's own background.
        const QImage picture = window->grab().toImage();
        const CSkinLabel& caption = Control<CSkinLabel>(1093);
        // The label's corner is mapped into window coordinates, since the picture starts at the
        // window's corner.
        const QRect box(caption.mapTo(window.get(), QPoint(0, 0)), caption.size());
        std::map<QRgb, int> counts;
        // QRect's bottom and right are the last row and column inside the box, hence <= in both
        // loops.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                ++counts[picture.pixel(x, y)];
        // The colour with the most pixels is taken as the faceplate. This holds as long as the
        // letters cover less of the box than the plain ground around them.
        const QColor faceplate(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                   return a.second < b.second;
                               })->first);
        // 1.0 is the lowest contrast there is, so a box of one colour ends at 1.0 and fails the
        // check below.
        double best = 1.0;
        // Smoothed letter edges blend into the faceplate and have less contrast than the strokes,
        // so the strongest pixel counts and not an average.
        for (const auto& [rgb, count] : counts)
            best = std::max(best, Contrast(QColor(rgb), faceplate));
        // 4.5 is the WCAG AA minimum for text of normal size.
        EXPECT_GE(best, 4.5) << "faceplate " << faceplate.name().toStdString();
    }
}

// With no free slot the command for a new preset must return before it asks for a name, so the
// list of prompts stays empty.
TEST_F(MainWindowTest, NewPresetWithAllSlotsUsedDoesNothing)
{
    // Fills slots 0 to 15 with 88100 up to 88100 + 15 x 200 = 91100 kHz. With the two commands the
    // list then has 18 entries.
    for (int slot = 0; slot < 16; ++slot)
        controller->SetPreset(slot, 88100 + slot * 200, std::string("P").append(std::to_string(slot)));
    ASSERT_TRUE(MakeWindow());
    window->OnPresetChosen(0);
    EXPECT_TRUE(questions.prompts.empty());
    EXPECT_EQ(Control<QComboBox>(1044).count(), 18);
}

// Index 1 is the remove command, and the slot comes from the answer to its question, here slot 0.
// An empty slot reads as frequency -1, and the list shrinks to two commands and one preset.
TEST_F(MainWindowTest, RemovePresetEmptiesTheChosenSlot)
{
    controller->SetPreset(0, 88100, "A");
    controller->SetPreset(1, 90500, "B");
    ASSERT_TRUE(MakeWindow());
    questions.removeSlot = 0;
    window->OnPresetChosen(1);
    EXPECT_EQ(controller->GetPresetFrequency(0), -1);
    EXPECT_EQ(Control<QComboBox>(1044).count(), 3);
}

// Three presets take indexes 2 to 4. Right from 4 has to go to 2, and Left from 2 to 4, stepping
// over the commands at 0 and 1.
TEST_F(MainWindowTest, RightAndLeftWrapOverThePresets)
{
    controller->SetPreset(0, 88100, "A");
    controller->SetPreset(1, 90500, "B");
    controller->SetPreset(2, 101100, "C");
    ASSERT_TRUE(MakeWindow());
    auto& combo = Control<QComboBox>(1044);
    combo.setCurrentIndex(4);
    EXPECT_TRUE(window->HandleShortcutKey(Qt::Key_Right, 1, 0));
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(controller->GetFrequency(), 88100);
    EXPECT_TRUE(window->HandleShortcutKey(Qt::Key_Left, 1, 0));
    EXPECT_EQ(combo.currentIndex(), 4);
    EXPECT_EQ(controller->GetFrequency(), 101100);
    // A wrap that landed on index 1 would have opened the question for removing a preset.
    EXPECT_EQ(questions.removeAsked, 0);
}

// The return value tells whether the window used up the key. Left and Right are used up even when
// the list is disabled and nothing is tuned, while a key without a function, such as A, is handed
// on.
TEST_F(MainWindowTest, DisabledPresetListStillSwallowsLeftAndRight)
{
    controller->SetPreset(0, 88100, "A");
    // Unplugged before the window is made, so the window starts without a radio and with the
    // preset list disabled.
    receiver->unplug();
    ASSERT_TRUE(MakeWindow());
    ASSERT_FALSE(Control<QComboBox>(1044).isEnabled());
    const int before = controller->GetFrequency();
    EXPECT_TRUE(window->HandleShortcutKey(Qt::Key_Right, 1, 0));
    EXPECT_TRUE(window->HandleShortcutKey(Qt::Key_Left, 1, 1));
    EXPECT_EQ(controller->GetFrequency(), before);
    EXPECT_FALSE(window->HandleShortcutKey(Qt::Key_A, 1, 0));
}

// F9 counts as handled even without a panel; the pause is passed on once there is one.
TEST_F(MainWindowTest, F9BeforeThePanelExistsDoesNothing)
{
    ASSERT_TRUE(MakeWindow());
    EXPECT_TRUE(window->HandleShortcutKey(Qt::Key_F9, 1, 0));
    EXPECT_EQ(panels.pauses, 0);
    panels.panelExists = true;
    window->HandleShortcutKey(Qt::Key_F9, 1, 0);
    EXPECT_EQ(panels.pauses, 1);
}

// A running recording blocks the close altogether: the window stays visible, the radio stays
// connected, and a message gives the reason.
TEST_F(MainWindowTest, EscWhileRecordingIsRefused)
{
    ASSERT_TRUE(MakeWindow());
    window->show();
    window->OnInstantRecord();
    ASSERT_TRUE(window->IsRecordLatched());
    EXPECT_TRUE(window->HandleShortcutKey(Qt::Key_Escape, 1, 0));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Close not allowed during event or recording."});
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->IsHiddenInTray());
    EXPECT_TRUE(controller->IsConnected());
    // The same call that started the recording stops it, so none is left running when the test
    // ends.
    window->OnInstantRecord();
}

// Hiding closes the radio and stops the status timer, and opening the window must undo both.
TEST_F(MainWindowTest, EscHidesToTheTrayWithTheRadioClosedAndOpenWindowBringsItBack)
{
    ASSERT_TRUE(MakeWindow());
    window->show();
    EXPECT_TRUE(window->HandleShortcutKey(Qt::Key_Escape, 1, 0));
    EXPECT_TRUE(window->IsHiddenInTray());
    EXPECT_FALSE(controller->IsConnected());
    EXPECT_FALSE(window->StatusTimer().isActive());
    EXPECT_TRUE(window->ScheduleTimer().isActive()); // scheduled events still start
    window->OnOpenWindow();
    EXPECT_FALSE(window->IsHiddenInTray());
    EXPECT_TRUE(controller->IsConnected());
    EXPECT_TRUE(window->StatusTimer().isActive());
}

// With the radio open the station goes into the title and the tray tip, which leaves the status
// line free for the next event.
TEST_F(MainWindowTest, IdleStatusWithTheRadioOpen)
{
    controller->SetPreset(0, 101100, "Pop");
    ASSERT_TRUE(MakeWindow());
    controller->TunePreset(0);
    window->RefreshStatus();
    EXPECT_EQ(window->StatusLine(), "Next Event: none");
    EXPECT_EQ(window->windowTitle(), "Radio: Pop 101.1 FM");
    EXPECT_EQ(window->TrayIcon().Tooltip(), "Radio: Pop 101.1 FM");
}

// Without a radio the line has two things to say in turn. Until an event is scheduled there is
// only one, so the first two refreshes give the same text.
TEST_F(MainWindowTest, IdleStatusWithoutRadioAlternatesWithThePendingEvent)
{
    receiver->unplug();
    ASSERT_TRUE(MakeWindow());
    window->RefreshStatus();
    EXPECT_EQ(window->StatusLine(), "Korvo not connected.");
    window->RefreshStatus();
    EXPECT_EQ(window->StatusLine(), "Korvo not connected.");
    ASSERT_TRUE(scheduler->AddEvent(Event("News", kFriday1830 + 3600, 30)));
    // A set, because either text may come first. Two refreshes in a row have to give both, and the
    // title has to match the line each time.
    std::set<std::string> seen;
    for (int i = 0; i < 2; ++i) {
        window->RefreshStatus();
        seen.insert(window->StatusLine());
        EXPECT_EQ(window->windowTitle().toStdString(), window->StatusLine());
    }
    EXPECT_EQ(seen,
              (std::set<std::string>{"Korvo not connected.", "Next Event: News, Fri, 01/08 @ 07:30 PM"}));
}

// Follows one recording from the button to the recorded list. The minutes come from the fake
// clock, whatever the length of the audio played.
TEST_F(MainWindowTest, InstantRecordingCountsRoundedMinutesAndJoinsTheList)
{
    ASSERT_TRUE(MakeWindow());
    window->OnInstantRecord();
    ASSERT_TRUE(window->IsRecordLatched());
    EXPECT_FALSE(Control<QComboBox>(1044).isEnabled());
    EXPECT_EQ(controller->GetAttribute("Author"), "Korvo");
    EXPECT_EQ(controller->GetAttribute("Title"), "InstRecord");
    EXPECT_TRUE(Hear(0.3));
    // 160 seconds are 2.67 minutes and show as 3. Taking 20 back leaves 140 seconds, or 2.33
    // minutes, which show as 2, so the time is rounded to the nearest minute and worked out anew
    // at each refresh.
    clock.advance(160);
    window->RefreshStatus();
    EXPECT_EQ(window->StatusLine(), "Instant Record: 3 min");
    clock.advance(-20);
    window->RefreshStatus();
    EXPECT_EQ(window->StatusLine(), "Instant Record: 2 min");
    window->OnInstantRecord();
    EXPECT_FALSE(window->IsRecordLatched());
    ASSERT_EQ(scheduler->GetRecordedList().GetCount(), 1u);
    const CSchedEvent* record = scheduler->GetRecordedList().GetFirstRecord();
    EXPECT_EQ(record->name, "InstRecord");
    // The stored duration is rounded like the status line: 140 seconds are kept as 2 minutes.
    EXPECT_EQ(record->duration, 2);
    EXPECT_EQ(record->location, window->LastRecordingPath());
    EXPECT_TRUE(std::filesystem::exists(record->location));
    EXPECT_TRUE(Control<QComboBox>(1044).isEnabled());
}

// A failed start must leave nothing behind: the button is released, the preset list usable and the
// recorded list empty.
TEST_F(MainWindowTest, InstantRecordingThatCannotStartReleasesTheButton)
{
    controller->GetPreferences()->SetInstRecordLoc(3); // a file chosen in the save dialog
    // The test makes no folder named "gone", so the chosen file cannot be created.
    prompter.fileAnswers.push_back(home / "gone/take.wav");
    ASSERT_TRUE(MakeWindow());
    window->OnInstantRecord();
    EXPECT_FALSE(window->IsRecordLatched());
    EXPECT_FALSE(controller->IsRecording());
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Unknown Error.\nUnable to start recording."});
    EXPECT_EQ(scheduler->GetRecordedList().GetCount(), 0u);
    EXPECT_TRUE(Control<QComboBox>(1044).isEnabled());
}

TEST_F(MainWindowTest, InstantRecordingIntoAChosenFile)
{
    controller->GetPreferences()->SetInstRecordLoc(3);
    ASSERT_TRUE(MakeWindow());
    // No file answer has been queued yet, which the prompter treats as a cancelled picker.
    window->OnInstantRecord(); // the picker is cancelled: nothing starts, nothing to report
    EXPECT_FALSE(window->IsRecordLatched());
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(prompter.fileRequests.size(), 1u);

    prompter.fileAnswers.push_back(home / "take.wma");
    window->OnInstantRecord();
    ASSERT_TRUE(window->IsRecordLatched());
    EXPECT_TRUE(Hear(0.3));
    window->OnInstantRecord();
    EXPECT_EQ(window->LastRecordingPath(), home / "take.wma");
    EXPECT_GT(std::filesystem::file_size(home / "take.wma"), 0u);
}

// Exit while a save records on: the file is finished with the audio stored
// by then and listed in Schedule.ini before the program goes.
TEST_F(MainWindowTest, ExitFinishesAndFilesASaveThatRecordsOn)
{
    ASSERT_TRUE(MakeWindow());
    ASSERT_EQ(controller->SetTimeShift(true), S_OK);
    // The buffer fills while the events run, and the save needs some audio in it, so the test
    // waits for a first span.
    ASSERT_TRUE(WaitUntil([&] { return controller->GetTimeShiftSpan().has_value(); }));
    // Asks for the last 5 minutes and, with true, for recording to go on afterwards, so the save
    // is still open when Exit comes.
    window->BufferSaves().SaveLast(5, true);
    ASSERT_TRUE(window->BufferSaves().Saver().IsKeepRecording()) << window->StatusLine();
    window->OnExit();
    EXPECT_FALSE(window->BufferSaves().Saver().IsSaving());
    // The file on disk is read, not the scheduler's list in memory, because only what has been
    // written outlives the program.
    std::ifstream saved(home / "Schedule.ini");
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("RecordedEvent: (\"TimeShift\""), std::string::npos) << text;
}

// Exit closes the radio, stops both timers, stores the layout and emits ExitRequested.
TEST_F(MainWindowTest, ExitWritesPositionsAndColumnWidths)
{
    ASSERT_TRUE(MakeWindow());
    window->move(100, 120);
    bool exited = false;
    QObject::connect(window.get(), &CMainDlg::ExitRequested, [&] { exited = true; });
    window->OnExit();
    EXPECT_TRUE(exited);
    EXPECT_FALSE(controller->IsConnected());
    EXPECT_FALSE(window->StatusTimer().isActive());
    EXPECT_FALSE(window->ScheduleTimer().isActive());
    CUiState saved;
    ASSERT_EQ(saved.Load(home / "Schedule.ini"), S_OK);
    // The window keeps its size of 370 x 226, so moving it to (100, 120) gives 470 on the right
    // and 346 at the bottom.
    EXPECT_EQ(saved.GetWindowPosition(), (WindowRect{100, 120, 470, 346}));
    EXPECT_EQ(saved.GetRecWindowPosition(), (WindowRect{300, 310, 854, 592}));
    saved.LoadUiState();
    CUiState reread;
    reread.Load(home / "Schedule.ini");
    EXPECT_NE(ReadFile(home / "Schedule.ini").find("ColumnWidths: (40, 41, 42, 43, 44, 45, 46, 47)"),
              std::string::npos)
        << ReadFile(home / "Schedule.ini");
}

// The status timer has a fixed period, while the schedule timer is set anew each time to end one
// second past the next full minute.
TEST_F(MainWindowTest, TimersFollowTheClock)
{
    ASSERT_TRUE(MakeWindow());
    EXPECT_TRUE(window->StatusTimer().isActive());
    EXPECT_EQ(window->StatusTimer().interval(), 2000);
    ASSERT_TRUE(window->ScheduleTimer().isActive());
    EXPECT_EQ(window->ScheduleTimer().interval(), 46000); // 18:30:15 -> 18:31:01
    // The clock now stands at 18:31:01, where the first wait ends, so the next wait is a full 60
    // seconds.
    clock.set(kFriday1830 + 60 + 1);
    window->OnScheduleTimer();
    EXPECT_EQ(window->ScheduleTimer().interval(), 60000);
}

// The first press goes from FM to AM and shows picture 174, the second goes back to FM and picture
// 220.
TEST_F(MainWindowTest, BandNotificationShowsTheBandsScale)
{
    ASSERT_TRUE(MakeWindow());
    auto& scale = Control<CSkinBitmap>(1083);
    window->OnBand();
    EXPECT_EQ(scale.Bitmap(), SkinArt::LoadPicture(174));
    window->OnBand();
    EXPECT_EQ(scale.Bitmap(), SkinArt::LoadPicture(220));
    EXPECT_EQ(Control<CBmpButton>(1009).IsLatched(), 1);
}

TEST_F(MainWindowTest, EventThatCannotStartIsReported)
{
    ASSERT_TRUE(MakeWindow());
    // The notification is handed straight to the window, so no event has to fail for real.
    CSchedulerNotification failed(NotifyCode::EventFailed, 0);
    window->Update(&failed);
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{"Unable to initialize radio for scheduled event.\nCheck "
                                       "that radio is properly connected."});
    EXPECT_EQ(window->StatusLine(), "Next Event: none");
}

// Settings that could not be used are named once, at the start after they
// were reset; the next start has nothing to say.
TEST_F(MainWindowTest, ResetSettingsAreNamedOnceAtStart)
{
    // Both values are out of range. The preferences are loaded again before the window is made, as
    // the start is what reports the resets.
    WriteFile(PreferencesPath(), "LastFMFreq: 0\nBroadcastPort: -5\n");
    controller->GetPreferences()->LoadPreferences();
    ASSERT_TRUE(MakeWindow());
    ASSERT_EQ(prompter.messages.size(), 1u);
    const std::string& notice = prompter.messages[0].text;
    // rfind with position 0 matches only at the start of the text.
    EXPECT_EQ(notice.rfind("Settings reset to their defaults", 0), 0u) << notice;
    // The notice quotes the value found in the file, not the default that replaced it.
    EXPECT_NE(notice.find("LastFMFreq: 0"), std::string::npos) << notice;
    EXPECT_NE(notice.find("BroadcastPort: -5"), std::string::npos) << notice;

    window.reset();
    controller->Close();
    prompter.messages.clear();
    // The same file is loaded a second time. Silence now means the rejected values are no longer
    // in it.
    controller->GetPreferences()->LoadPreferences();
    ASSERT_TRUE(MakeWindow());
    // The message text is evaluated only when the check fails, so messages[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(prompter.messages.empty()) << prompter.messages[0].text;
}

// Events whose whole time passed unseen are told in one message while the
// window is shown, and as a desktop notice while it waits in the tray.
TEST_F(MainWindowTest, MissedEventsAreToldInOneMessageOrANotice)
{
    ASSERT_TRUE(MakeWindow());
    window->show();
    // Jazz starts at 18:40 and Blues at 18:50. The clock jumps from 18:30 to 19:30 with no timer
    // call between, so both have passed before the window looks.
    ASSERT_TRUE(scheduler->AddEvent(Event("Jazz", kFriday1830 + 600, 5)));
    ASSERT_TRUE(scheduler->AddEvent(Event("Blues", kFriday1830 + 1200, 5)));
    clock.set(kFriday1830 + 3600);
    window->OnScheduleTimer();
    Settle();
    ASSERT_EQ(prompter.messages.size(), 1u);
    const std::string& text = prompter.messages[0].text;
    EXPECT_EQ(text.rfind("Scheduled events were missed:", 0), 0u) << text;
    EXPECT_NE(text.find("Event: Jazz"), std::string::npos) << text;
    EXPECT_NE(text.find("Event: Blues"), std::string::npos) << text;

    std::vector<std::pair<QString, QString>> notices;
    QObject::connect(
        window.get(), &CMainDlg::NoticeWhileHidden,
        [&](const QString& summary, const QString& body) { notices.emplace_back(summary, body); });
    window->OnCloseToTray();
    ASSERT_TRUE(window->IsHiddenInTray());
    prompter.messages.clear();
    // Folk starts at 19:40, still ahead of the clock when it is added, and is over when the clock
    // jumps to 20:30. One notice naming Folk also shows that Jazz and Blues are not told again.
    ASSERT_TRUE(scheduler->AddEvent(Event("Folk", kFriday1830 + 4200, 5)));
    clock.set(kFriday1830 + 7200);
    window->OnScheduleTimer();
    Settle();
    EXPECT_TRUE(prompter.messages.empty());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, "Scheduled event missed");
    EXPECT_TRUE(notices[0].second.startsWith("A scheduled event was missed:\nEvent: Folk"))
        << notices[0].second.toStdString();
}

// "Save What I Heard": F8 saves the last minutes of the time-shift buffer,
// the status line follows the save, and the file joins the recorded list.
// The tray menu offers the same entries, above "Exit" (its picture goes to
// $KORVO_SCREENSHOT_DIR when set).
TEST_F(MainWindowTest, F8SavesTheBufferAndTheTrayOffersTheSameMenu)
{
    ASSERT_TRUE(MakeWindow());
    // Time shift off: nothing to save, the entries are grey.
    QMenu* offMenu = nullptr;
    for (QAction* action : window->TrayIcon().Menu()->actions())
        if (action->menu() && action->menu()->title() == QString::fromLatin1(kBufferSaveMenuTitle))
            offMenu = action->menu();
    ASSERT_NE(offMenu, nullptr);
    // The entries are enabled or greyed when the menu is about to show. It is never opened here,
    // so the signal is emitted by hand, and again once time shift is on.
    emit offMenu->aboutToShow();
    EXPECT_FALSE(offMenu->actions().front()->isEnabled());
    ASSERT_EQ(controller->SetTimeShift(true), S_OK);
    ASSERT_TRUE(WaitUntil([&] {
        const auto span = controller->GetTimeShiftSpan();
        return span && span->end - span->first >= 176400u;
    }));

    // The tray: the submenu sits above "Exit", its entries as listed.
    const QList<QAction*> tray = window->TrayIcon().Menu()->actions();
    // Guards the index size() - 2 below.
    ASSERT_GE(tray.size(), 3);
    QMenu* saveMenu = tray[tray.size() - 2]->menu();
    ASSERT_NE(saveMenu, nullptr);
    EXPECT_EQ(saveMenu->title(), QString::fromLatin1(kBufferSaveMenuTitle));
    EXPECT_EQ(tray.back()->text(), QStringLiteral("Exit"));
    QStringList texts;
    for (QAction* action : saveMenu->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts,
              (QStringList{"Save the Last 5 Minutes", "Save the Last 15 Minutes", "Save the Last 30 Minutes",
                           "Save the Last 60 Minutes", "Save Everything in the Buffer",
                           "Save the Last 5 Minutes and Keep Recording", "Stop Recording On"}));
    emit saveMenu->aboutToShow();
    EXPECT_TRUE(saveMenu->actions().front()->isEnabled());
    EXPECT_TRUE(saveMenu->actions()[4]->isEnabled());
    EXPECT_FALSE(saveMenu->actions().back()->isEnabled()); // nothing records on
    // The menu has not been shown and so has not been laid out; it needs its size before it is
    // grabbed.
    saveMenu->adjustSize();
    const QByteArray dir = qgetenv("KORVO_SCREENSHOT_DIR");
    const std::string shot =
        (dir.isEmpty() ? home.path() : dir.toStdString()) + "/save-what-i-heard-menu.png";
    EXPECT_TRUE(saveMenu->grab().save(QString::fromStdString(shot), "PNG"));
    QMenu* trayMenu = window->TrayIcon().Menu();
    trayMenu->adjustSize();
    const std::string trayShot = (dir.isEmpty() ? home.path() : dir.toStdString()) + "/tray-menu.png";
    EXPECT_TRUE(trayMenu->grab().save(QString::fromStdString(trayShot), "PNG"));

    // Counted before the key is pressed, so that the wait below ends on the new entry and not on
    // an older one.
    const std::size_t before = scheduler->GetRecordedList().GetCount();
    EXPECT_TRUE(window->HandleShortcutKey(Qt::Key_F8, 1, 0));
    window->RefreshStatus();
    // A few seconds are held, not five minutes: all of it, and said so.
    EXPECT_TRUE(window->StatusLine().find("Saving") == 0 ||
                window->StatusLine().find("The buffer holds only") == 0)
        << window->StatusLine();
    ASSERT_TRUE(WaitUntil([&] { return scheduler->GetRecordedList().GetCount() > before; }));
    window->RefreshStatus();
    EXPECT_EQ(window->StatusLine().find("Saved "), 0u) << window->StatusLine();
    const CRecordedList& list = scheduler->GetRecordedList();
    const CSchedEvent* record = list.GetFirstRecord();
    // Walks the list until the name matches. The record is null when the list runs out, which the
    // assertion below catches.
    while (record && record->name != "TimeShift")
        record = list.GetNextRecord(record);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "TimeShift");
    EXPECT_TRUE(std::filesystem::exists(record->location)) << record->location;
}

// The window's right-click menu with "Save What I Heard" open, as a person
// sees it: written to $KORVO_SCREENSHOT_DIR on a real display (xcb) only.
TEST_F(MainWindowTest, ContextMenuOffersSaveWhatIHeardAfterItsOwnEntries)
{
    ASSERT_TRUE(MakeWindow());
    ASSERT_EQ(controller->SetTimeShift(true), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return controller->GetTimeShiftSpan().has_value(); }));
    window->move(40, 40);
    window->show();
    Settle();
    QStringList entries;
    // Opening the menu runs its own event loop inside sendEvent, so the test can't go on until the
    // menu closes. The timer is queued first and fires inside that loop, where it reads the
    // entries and closes the menu.
    QTimer::singleShot(0, [&] {
        // If no menu is open the list stays empty, and the comparison at the end fails.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* save = nullptr;
        for (QAction* action : menu->actions()) {
            entries << action->text();
            if (action->menu() && action->menu()->title() == QString::fromLatin1(kBufferSaveMenuTitle))
                save = action;
        }
        if (save && QGuiApplication::platformName() == QStringLiteral("xcb") &&
            !qEnvironmentVariableIsEmpty("KORVO_SCREENSHOT_DIR")) {
            menu->setActiveAction(save);
            save->menu()->popup(menu->mapToGlobal(menu->actionGeometry(save).topRight()));
            // A real display may take a while to show the submenu. The wait gives up after 2
            // seconds, so the menu is still closed below and the test goes on.
            QDeadlineTimer shown(2000);
            while (!save->menu()->isVisible() && !shown.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::processEvents();
            const QRect area =
                window->frameGeometry().united(save->menu()->geometry()).adjusted(-8, -8, 8, 8);
            const QString file = qEnvironmentVariable("KORVO_SCREENSHOT_DIR") + "/main-context-menu.png";
            // Menus are windows of their own, which a grab of the main window would leave out, so
            // this part of the screen is taken instead.
            QGuiApplication::primaryScreen()
                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                .save(file);
            save->menu()->close();
        }
        // Ends the menu's event loop and lets sendEvent return.
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(120, 60), window->mapToGlobal(QPoint(120, 60)));
    QApplication::sendEvent(window.get(), &event);
    // The separator has no text and appears as the empty entry. No sleep timer is running, so
    // there is no entry to cancel one.
    EXPECT_EQ(entries, (QStringList{"Preferences", "Toggle Timeshift", "About", "", "Sleep Timer",
                                    "Save What I Heard"}));
}

} // namespace
} // namespace korvo::test
