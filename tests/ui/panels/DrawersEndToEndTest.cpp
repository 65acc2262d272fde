// One scheduled recording through both drawers on the simulated receiver:
// added in the schedule drawer for the next minute of the fake clock, run by
// the main window's schedule timer, played back from the recorded drawer,
// renamed and removed with its file.

#include "tests/ui/panels/DrawerFixture.h"

namespace korvo {
namespace {

using test::kFriday1830;
namespace fs = std::filesystem;

class DrawersEndToEndTest : public test::DrawerFixture {};

TEST_F(DrawersEndToEndTest, ScheduledRecordingIsPlayedRenamedAndRemoved)
{
    constexpr double kPopHz = 784.0; // the station on 101.1 FM
    const std::int64_t nextMinute = kFriday1830 + 60;
    CScheduleDrawer& schedule = ShowSchedule();
    edits.push_back([&](CSchedEvent& event) {
        event.name = "Morning Show";
        event.start = nextMinute;
        event.duration = 1;
        event.band = kBandFM;
        event.frequency = 101100;
        event.record = true;
        event.format = controller->FindFormat("WAV Format");
        return true;
    });
    schedule.OnAdd();
    ASSERT_EQ(Column(schedule.List(), 0), std::vector<std::string>{"Morning Show"});

    clock.set(nextMinute + 1);
    window->OnScheduleTimer();
    ASSERT_TRUE(scheduler->IsRunning());
    ASSERT_TRUE(controller->IsRecording());
    ASSERT_TRUE(Hear(1.5));
    clock.advance(60);
    window->OnScheduleTimer();
    ASSERT_FALSE(scheduler->IsRunning());
    EXPECT_EQ(schedule.List().topLevelItemCount(), 0);

    schedule.RecordedTab().click();
    CRecordedDrawer& recorded = *drawers->RecordedDrawer();
    ASSERT_TRUE(recorded.isVisible());
    ASSERT_EQ(Column(recorded.List(), 0), std::vector<std::string>{"Morning Show"});
    const std::string recordedPath = home / "Music/Morning Show_Fri_01_08_18_31.wav";
    EXPECT_EQ(recorded.List().topLevelItem(0)->text(4).toStdString(), recordedPath);
    ASSERT_TRUE(fs::exists(recordedPath));

    // Listen elsewhere, then play the file: its station is heard.
    receiver->tuning()->set(true, 98700);
    Select(recorded.List(), {0});
    recorded.OnPlay();
    ASSERT_TRUE(controller->IsPlaybackOpen());
    ASSERT_TRUE(Hear(0.3));
    EXPECT_GT(media->Listener().ToneLevel(0, kPopHz, 4410), 0.1);
    recorded.OnStop();
    ASSERT_FALSE(controller->IsPlaybackOpen());

    recorded.List().topLevelItem(0)->setText(0, "News");
    const std::string renamedPath = home / "Music/News_Fri_01_08_18_31.wav";
    EXPECT_TRUE(fs::exists(renamedPath));
    EXPECT_FALSE(fs::exists(recordedPath));

    Select(recorded.List(), {0});
    prompter.messageAnswers = {MessageAnswer::Yes};
    recorded.OnRemove();
    EXPECT_EQ(recorded.List().topLevelItemCount(), 0);
    EXPECT_FALSE(fs::exists(renamedPath));
}

} // namespace
} // namespace korvo
