// The recorded-files drawer in the program's main window on the simulated
// receiver and real pipelines: play, pause and stop with their buttons,
// remove with and without the files, rename that moves the file, the files
// a drag offers, and the buttons while a scheduled event records.

#include "tests/ui/panels/DrawerFixture.h"
#include "ui/panels/ScheduleDrawerRules.h"

#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace korvo {
namespace {

using test::kFriday1830;
namespace fs = std::filesystem;

class RecordedDrawerTest : public test::DrawerFixture {
protected:
    // The defaulted comparison lets a test check the three buttons in one EXPECT_EQ.
    struct ButtonFaces {
        bool playEnabled;
        bool pauseEnabled;
        bool stopEnabled;
        bool operator==(const ButtonFaces&) const = default;
    };
    // The buttons are found by object name, which is their number as text: 1067 is Play, 1068
    // Pause and 1074 Stop. A missing button is not checked for, so a changed number makes the test
    // crash rather than fail.
    ButtonFaces Faces(CRecordedDrawer& drawer)
    {
        auto button = [&](int number) { return drawer.findChild<CBmpButton*>(QString::number(number)); };
        return {button(1067)->isEnabled(), button(1068)->isEnabled(), button(1074)->isEnabled()};
    }
    // Names come in the order of the scheduler's own list, so comparing them with the first column
    // shows whether the drawer still matches the records.
    std::vector<std::string> RecordNames()
    {
        std::vector<std::string> names;
        CRecordedList& list = scheduler->GetRecordedList();
        for (CSchedEvent* r = list.GetFirstRecord(); r; r = list.GetNextRecord(r))
            names.push_back(r->name);
        return names;
    }
    bool PlaybackEnded()
    {
        return WaitUntil([&] { return !controller->IsPlaybackOpen(); });
    }
};

TEST_F(RecordedDrawerTest, PlaysTheSelectedFilePausesAndStopsWithTheButtonsFollowing)
{
    // 7200 seconds before 18:30 is 16:30, which is where the "16_30" in the file name checked
    // below comes from. The 660.0 is the tone listened for once the file plays.
    CSchedEvent* show = AddRecording("Morning Show", kFriday1830 - 7200, 20.0, 660.0);
    AddRecording("News", kFriday1830 - 3600);
    CRecordedDrawer& drawer = ShowRecorded();
    QTreeWidget& list = drawer.List();
    ASSERT_EQ(Column(list, 0), (std::vector<std::string>{"Morning Show", "News"}));
    EXPECT_EQ(list.topLevelItem(0)->text(2), "1 min");
    EXPECT_EQ(list.topLevelItem(0)->text(4).toStdString(), home / "Music/Morning Show_Fri_01_08_16_30.wav");
    EXPECT_EQ(list.columnWidth(4), 200);
    EXPECT_EQ(Faces(drawer), (ButtonFaces{false, false, false}));

    Select(list, {0, 1});
    EXPECT_FALSE(Faces(drawer).playEnabled); // two rows: no Play
    // Called directly, OnPlay gets past the disabled button, so the handler itself has to refuse
    // two selected rows.
    drawer.OnPlay();
    EXPECT_FALSE(controller->IsPlaybackOpen());

    Select(list, {0});
    EXPECT_TRUE(Faces(drawer).playEnabled);
    // A double click on a row has to start playback just as the Play button does.
    emit list.itemDoubleClicked(list.topLevelItem(0), 0);
    ASSERT_TRUE(controller->IsPlaybackOpen());
    EXPECT_EQ(drawer.PlayingEntry(), show);
    EXPECT_EQ(Faces(drawer), (ButtonFaces{false, true, true}));
    // Some sound has to have reached the listener before its level can be measured. Finding the
    // 660 tone then shows that this file is heard, not the radio.
    ASSERT_TRUE(Hear(0.3));
    EXPECT_GT(media->Listener().ToneLevel(0, 660.0, 4410), 0.1);
    window->RefreshStatus();
    // rfind with position 0 gives 0 only if the line starts with this text. What follows the comma
    // is left unchecked.
    EXPECT_EQ(window->StatusLine().rfind("Playing file: Morning Show, ", 0), 0u) << window->StatusLine();

    // Pause is a toggle: the same button latches on the first click and lets go on the second,
    // with playback open throughout.
    drawer.findChild<CBmpButton*>("1068")->click(); // pause
    EXPECT_TRUE(drawer.Buttons().pauseLatched);
    drawer.findChild<CBmpButton*>("1068")->click(); // resume
    EXPECT_FALSE(drawer.Buttons().pauseLatched);

    drawer.findChild<CBmpButton*>("1074")->click(); // stop
    EXPECT_FALSE(controller->IsPlaybackOpen());
    EXPECT_EQ(drawer.PlayingEntry(), nullptr);
    // The row is still selected after the stop, so Play is available again at once.
    EXPECT_EQ(Faces(drawer), (ButtonFaces{true, false, false}));
    EXPECT_FALSE(drawer.Buttons().playLatched);
}

TEST_F(RecordedDrawerTest, AFileThatCannotBePlayedIsReported)
{
    // The -1 makes a record whose file does not exist.
    CSchedEvent* gone = AddRecording("Gone", kFriday1830 - 3600, -1);
    // The path is copied now, so that a change made to the record while showing or playing it
    // would be noticed below.
    const std::string path = gone->location;
    CRecordedDrawer& drawer = ShowRecorded();
    Select(drawer.List(), {0});
    drawer.OnPlay();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "Unable to find file.");
    EXPECT_EQ(prompter.messages[0].caption, "Error");
    EXPECT_EQ(prompter.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_FALSE(controller->IsPlaybackOpen());
    // A failed start has to leave the buttons as they were before it: a row is selected and
    // nothing plays.
    EXPECT_EQ(Faces(drawer), (ButtonFaces{true, false, false}));
    ASSERT_TRUE(Hear(0.2)); // the radio is heard again
    // Showing and playing a missing file leaves the record's path alone.
    EXPECT_EQ(gone->location, path);
    EXPECT_EQ(drawer.List().topLevelItem(0)->text(4).toStdString(), path);
}

TEST_F(RecordedDrawerTest, RemoveAsksOnceForAllSelectedRowsAndKeepsOrDeletesTheFiles)
{
    struct Case {
        MessageAnswer answer;
        bool removed;
        bool filesKept;
    };
    const Case cases[] = {
        {MessageAnswer::Cancel, false, true},
        {MessageAnswer::No, true, true},
        {MessageAnswer::Yes, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        const std::string a = AddRecording("A", kFriday1830 - 7200)->location;
        const std::string b = AddRecording("B", kFriday1830 - 3600)->location;
        // C is not selected, so it has to stay in the list whatever the answer is.
        AddRecording("C", kFriday1830 - 1800);
        CRecordedDrawer& drawer = ShowRecorded();
        Select(drawer.List(), {0, 1});
        // Messages from the previous answer are dropped, so the count of one below belongs to this
        // key press alone.
        prompter.messages.clear();
        prompter.messageAnswers = {c.answer};
        QTest::keyClick(&drawer.List(), Qt::Key_Delete);

        // Two rows are selected but one question is asked, and its answer holds for both. Cancel
        // keeps records and files, No removes only the records, and Yes removes both.
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].text, "Do you wish to delete the file from disk?");
        EXPECT_EQ(prompter.messages[0].buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(prompter.messages[0].icon, MessageIcon::Question);
        const std::vector<std::string> expected =
            c.removed ? std::vector<std::string>{"C"} : std::vector<std::string>{"A", "B", "C"};
        EXPECT_EQ(RecordNames(), expected);
        EXPECT_EQ(Column(drawer.List(), 0), expected);
        EXPECT_EQ(fs::exists(a), c.filesKept);
        EXPECT_EQ(fs::exists(b), c.filesKept);

        // Start the next case from an empty list.
        Select(drawer.List(), {});
        // The first record is asked for again on every pass, because a record just removed can no
        // longer lead to the next one.
        while (CSchedEvent* record = scheduler->GetRecordedList().GetFirstRecord())
            scheduler->GetRecordedList().Remove(record, true);
    }
}

TEST_F(RecordedDrawerTest, RemovingTheRecordThatPlaysEndsThePlaybackFirst)
{
    AddRecording("Long", kFriday1830 - 3600, 20.0);
    CRecordedDrawer& drawer = ShowRecorded();
    Select(drawer.List(), {0});
    drawer.OnPlay();
    ASSERT_TRUE(controller->IsPlaybackOpen());
    // Yes also deletes the file, so playback has to let go of it before the removal.
    prompter.messageAnswers = {MessageAnswer::Yes};
    drawer.OnRemove();
    EXPECT_FALSE(controller->IsPlaybackOpen());
    EXPECT_EQ(drawer.PlayingEntry(), nullptr);
    // The drawer and the drawers object each report what is playing. Both have to forget the
    // record, since it is no longer in the list.
    EXPECT_EQ(drawers->PlayingRecord(), std::nullopt);
    EXPECT_EQ(scheduler->GetRecordedList().GetCount(), 0u);
    EXPECT_FALSE(Faces(drawer).playEnabled); // no row is left to play
}

TEST_F(RecordedDrawerTest, RenameMovesTheFileAndAFailedMoveKeepsTheOldNameAndPath)
{
    CSchedEvent* show = AddRecording("Morning Show", kFriday1830 - 7200);
    const std::string oldPath = show->location;
    CRecordedDrawer& drawer = ShowRecorded();
    // Setting the text of the label cell stands for finishing an edit there. The drawer handles
    // the change within this call, so the checks can follow directly.
    drawer.List().topLevelItem(0)->setText(0, "News");

    // Only the name part of the file changes. The date and time part, "Fri_01_08_16_30", stays as
    // it was recorded.
    const std::string newPath = home / "Music/News_Fri_01_08_16_30.wav";
    EXPECT_EQ(show->name, "News");
    EXPECT_EQ(show->location, newPath);
    EXPECT_TRUE(fs::exists(newPath));
    EXPECT_FALSE(fs::exists(oldPath));
    EXPECT_EQ(drawer.List().topLevelItem(0)->text(4).toStdString(), newPath);

    // A file already holds the name's path: nothing is overwritten.
    const std::string taken = home / "Music/Taken_Fri_01_08_16_30.wav";
    // The size of this file is noted and compared after the attempt, to show that the rename did
    // not put the recording in its place.
    WriteToneWav(taken, 0.1, 440.0);
    const auto takenSize = fs::file_size(taken);
    drawer.List().topLevelItem(0)->setText(0, "Taken");
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "Unable to rename the file.");
    EXPECT_EQ(show->name, "News");
    EXPECT_EQ(show->location, newPath);
    EXPECT_TRUE(fs::exists(newPath));
    EXPECT_EQ(fs::file_size(taken), takenSize);
    // The cell held "Taken" after setText, so the drawer has to write the old name back when the
    // move fails.
    EXPECT_EQ(drawer.List().topLevelItem(0)->text(0), "News");

    // A name that cannot name a file is refused before anything moves.
    prompter.messages.clear();
    // 300 characters is more than common file systems accept for one name, which is 255 bytes.
    drawer.List().topLevelItem(0)->setText(0, QString(300, 'x'));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text.rfind("The name is too long", 0), 0u);
    EXPECT_EQ(show->location, newPath);
    EXPECT_TRUE(fs::exists(newPath));
    EXPECT_EQ(drawer.List().topLevelItem(0)->text(0), "News");

    // The saved list has the new name and path.
    CUiState reread;
    // A second scheduler reads Schedule.ini from disk. The test saves nothing itself, so the
    // rename has to have written the list.
    reread.Load(home / "Schedule.ini");
    CScheduler other(host, clock);
    other.LoadSchedule(&reread);
    ASSERT_EQ(other.GetRecordedList().GetCount(), 1u);
    EXPECT_EQ(other.GetRecordedList().GetFirstRecord()->location, newPath);
}

TEST_F(RecordedDrawerTest, OnlyTheLabelCellOpensAnEditorAndOtherCellsKeepTheRecordsValues)
{
    CSchedEvent* show = AddRecording("Morning Show", kFriday1830 - 7200);
    CRecordedDrawer& drawer = ShowRecorded();
    QTreeWidget& list = drawer.List();
    QTreeWidgetItem* row = list.topLevelItem(0);
    Select(list, {0});
    // Columns 1 to 4 are kept here, so column n is at cells[n - 1]: column 2 is compared with
    // cells[1] below.
    const std::vector<std::string> cells = {row->text(1).toStdString(), row->text(2).toStdString(),
                                            row->text(3).toStdString(), row->text(4).toStdString()};
    // An open cell editor is a line edit inside the list's viewport. Visibility is checked too,
    // because a closed editor may still exist for a while as a hidden child.
    auto editorOpen = [&] {
        for (const QLineEdit* editor : list.viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return true;
        return false;
    };
    for (int column = 1; column < kRecordedColumnCount; ++column) {
        list.editItem(row, column);
        EXPECT_FALSE(editorOpen()) << column;
    }
    // A cell changed behind the editor's back shows the record again.
    row->setText(2, "999 min");
    EXPECT_EQ(row->text(2).toStdString(), cells[1]);
    EXPECT_EQ(show->name, "Morning Show");

    // The label cell does open an editor. This also shows that editorOpen can see one, without
    // which the checks on the other columns would prove nothing.
    list.editItem(row, 0);
    EXPECT_TRUE(editorOpen());
}

TEST_F(RecordedDrawerTest, DragOffersTheSelectedFilesThatExist)
{
    const std::string a = AddRecording("A", kFriday1830 - 7200)->location;
    AddRecording("Missing", kFriday1830 - 3600, -1);
    const std::string c = AddRecording("C", kFriday1830 - 1800)->location;
    CRecordedDrawer& drawer = ShowRecorded();
    Select(drawer.List(), {0, 1, 2});
    // The caller owns the returned data, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(drawer.MakeDragData());
    ASSERT_TRUE(data);
    const QList<QUrl> urls = data->urls();
    // Three rows are selected, but the missing file is skipped. The other two keep the order of
    // their rows.
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls[0].toLocalFile().toStdString(), a);
    EXPECT_EQ(urls[1].toLocalFile().toStdString(), c);

    Select(drawer.List(), {1});
    // With no existing file among the selected rows there is no data at all, not an object with an
    // empty list.
    EXPECT_EQ(drawer.MakeDragData(), nullptr);
}

TEST_F(RecordedDrawerTest, AScheduledEventDisablesPlayPauseAndStopAndItsEndEnablesPlay)
{
    AddRecording("Old", kFriday1830 - 3600);
    CRecordedDrawer& drawer = ShowRecorded();
    Select(drawer.List(), {0});
    ASSERT_TRUE(Faces(drawer).playEnabled);

    ASSERT_TRUE(scheduler->AddEvent(Event("Jazz", kFriday1830 + 45, 1)));
    // The event starts 45 seconds after 18:30, so at 61 seconds it is due. The timer handler is
    // called by hand, so the test does not wait for real time to pass.
    clock.set(kFriday1830 + 61);
    window->OnScheduleTimer();
    ASSERT_TRUE(scheduler->IsRunning());
    ASSERT_TRUE(WaitForRecordedAudio()); // an empty file would not be filed
    EXPECT_EQ(Faces(drawer), (ButtonFaces{false, false, false}));
    // Selecting a row normally enables Play. During the recording that must not open playback,
    // even when OnPlay is called directly.
    Select(drawer.List(), {0});
    drawer.OnPlay(); // the recording has the audio
    EXPECT_FALSE(controller->IsPlaybackOpen());

    // The clock is now at 121 seconds, 76 after the start and past the end of the event.
    clock.advance(60);
    window->OnScheduleTimer();
    ASSERT_FALSE(scheduler->IsRunning());
    // Nothing is selected anew after the recording ends, so the drawer has to update its buttons
    // by itself.
    EXPECT_TRUE(Faces(drawer).playEnabled);
    EXPECT_EQ(Column(drawer.List(), 0), (std::vector<std::string>{"Old", "Jazz"})); // filed and shown
}

} // namespace
} // namespace korvo
