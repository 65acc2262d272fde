// The media-player model on the controller and the simulated receiver,
// without D-Bus or windows: what it reports while the radio is closed,
// heard, time-shifted or paused, and while a recording plays.
#include "ui/desktop/MediaPlayerModel.h"

#include "app/RadioController.h"
#include "notify/Notification.h"
#include "platform/Clock.h"
#include "schedule/ControllerScheduleHost.h"
#include "schedule/Scheduler.h"
#include "tests/app/ControllerFixture.h"
#include "ui/desktop/MediaPlayerHost.h"
#include "ui/main/VolumeScale.h"

#include <cmath>
#include <limits>

namespace korvo::test {
namespace {

// Stands in for the window: the public fields are the answers the model gets, and the calls it
// makes are counted or listed for the test to compare.
class FakePlayerHost final : public MediaPlayerHost {
public:
    bool steppable = true;
    std::optional<NamedStart> playing;
    // One entry for each step asked for, true for forward.
    std::vector<bool> steps;
    int raised = 0;
    int quit = 0;

    bool PresetsSteppable() override { return steppable; }
    void StepPreset(bool forward) override { steps.push_back(forward); }
    std::optional<NamedStart> PlayingRecord() override { return playing; }
    void Raise() override { ++raised; }
    void Quit() override { ++quit; }
};

class MediaPlayerModelTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // The preset is stored before the model exists and onChanged is set after it is built, so
        // the list of changes starts empty.
        controller->SetPreset(0, 101100, "Jazz");
        model = std::make_unique<CMediaPlayerModel>(*controller, scheduler, host);
        model->onChanged = [this](const MediaPlayerProperties& before, const MediaPlayerProperties& now) {
            changes.push_back({before, now});
        };
    }

    void TearDown() override
    {
        model.reset(); // detaches before the controller goes
        ControllerFixture::TearDown();
    }

    // The order of these members matters: the scheduler refers to the schedule host and the clock,
    // and the model to the scheduler and the player host, so each is declared after what it uses.
    FakeClock clock{0};
    CControllerScheduleHost scheduleHost{*controller, nullptr};
    CScheduler scheduler{scheduleHost, clock};
    FakePlayerHost host;
    std::unique_ptr<CMediaPlayerModel> model;
    // Each report as a pair, the state before and the state now.
    std::vector<std::pair<MediaPlayerProperties, MediaPlayerProperties>> changes;
};

TEST_F(MediaPlayerModelTest, ClosedRadioIsStoppedWithNothingToStep)
{
    const MediaPlayerProperties closed = model->Current();
    EXPECT_EQ(closed.playbackStatus, "Stopped");
    EXPECT_EQ(closed.title, "");
    EXPECT_EQ(closed.trackId, CMediaPlayerModel::kNoTrack);
    EXPECT_FALSE(closed.canPause);
    EXPECT_TRUE(closed.canGoNext); // the host decides; the presets exist

    // With the radio still closed, only the host's answer changes, and CanGoNext changes with it.
    host.steppable = false;
    EXPECT_FALSE(model->Current().canGoNext);
    model->Next();
    // Next asks the host as well, so a caller that ignores CanGoNext still moves nothing.
    EXPECT_TRUE(host.steps.empty());
}

TEST_F(MediaPlayerModelTest, OpeningAndTuningAreReportedOnce)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    controller->TunePreset(0);
    // Guards the call to back() below, which needs at least one report.
    ASSERT_FALSE(changes.empty());
    const MediaPlayerProperties& now = changes.back().second;
    EXPECT_EQ(now.playbackStatus, "Playing");
    EXPECT_EQ(now.title, "Jazz (101.1 FM)");
    EXPECT_EQ(now.trackId, "/org/korvo/Korvo/Station/0_101100");
    // A refresh that finds the same properties must not report again, or listeners would get empty
    // changes.
    const std::size_t reported = changes.size();
    model->Refresh(); // nothing new
    EXPECT_EQ(changes.size(), reported);
    controller->Close();
    model->Refresh();
    EXPECT_EQ(changes.back().second.playbackStatus, "Stopped");
}

TEST_F(MediaPlayerModelTest, TimeShiftPauseFollowsTheEngineAndEndsWithTheRadio)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    // Live radio has nothing to pause; only the time shift's buffer makes it possible.
    EXPECT_FALSE(model->Current().canPause);
    ASSERT_TRUE(Succeeded(controller->SetTimeShift(true)));
    EXPECT_TRUE(model->Current().canPause);
    model->PlayPause();
    EXPECT_EQ(model->Current().playbackStatus, "Paused");
    // The pause is lifted behind the model's back. A model that kept its own paused flag would
    // still say Paused here.
    controller->Pause(false); // the panel's button: the model follows
    EXPECT_EQ(model->Current().playbackStatus, "Playing");
    // Closes the radio while paused: the status must become Stopped, and the pause must not come
    // back with the next opening.
    model->Pause();
    controller->Close();
    EXPECT_EQ(model->Current().playbackStatus, "Stopped");
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    EXPECT_EQ(model->Current().playbackStatus, "Playing"); // a new graph plays
}

TEST_F(MediaPlayerModelTest, PlayedRecordingIsTheTitleAndPauses)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    const std::string path = home / "take.wav";
    // Playback needs a real file, so one second of the simulated radio is recorded first.
    ASSERT_EQ(controller->StartRecording(path, controller->FindFormat("WAV Format"), false), S_OK);
    ASSERT_TRUE(Hear(1.0));
    ASSERT_EQ(controller->EndRecording(false), S_OK);
    // The title and the number in the track path come from the host's answer, not from the file's
    // name take.wav.
    host.playing = NamedStart{"Morning show", 1799433000};
    ASSERT_EQ(controller->PlayFile(path), S_OK);
    ASSERT_TRUE(controller->IsPlaybackOpen());
    MediaPlayerProperties playing = model->Current();
    EXPECT_EQ(playing.playbackStatus, "Playing");
    EXPECT_EQ(playing.title, "Morning show");
    EXPECT_EQ(playing.trackId, "/org/korvo/Korvo/Recording/1799433000");
    // A recording can be paused although the time shift was never turned on.
    EXPECT_TRUE(playing.canPause);
    model->Pause();
    EXPECT_EQ(model->Current().playbackStatus, "Paused");
    model->Play();
    EXPECT_EQ(model->Current().playbackStatus, "Playing");
    controller->EndPlayback();
    // rfind with position 0 matches only at the start, so this asks whether the path begins with
    // the station prefix.
    EXPECT_EQ(model->Current().trackId.rfind("/org/korvo/Korvo/Station/", 0), 0u); // the radio again
}

TEST_F(MediaPlayerModelTest, VolumeFollowsTheSliderScaleAndIgnoresNonsense)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    model->SetVolume(0.5);
    // The volume at level 0.5 is kept to show that the two calls below leave it alone.
    std::int32_t volume = 0;
    controller->GetVolume(volume);
    EXPECT_DOUBLE_EQ(model->Current().volume, 0.5);
    // NaN compares false with every bound, so clamping alone would not stop it; neither it nor
    // infinity may reach the controller.
    model->SetVolume(std::nan(""));
    model->SetVolume(std::numeric_limits<double>::infinity());
    std::int32_t after = 0;
    controller->GetVolume(after);
    EXPECT_EQ(after, volume);
    // A finite level above 1.0 is not ignored but brought down to 1.0.
    model->SetVolume(3.0); // the slider's top
    EXPECT_DOUBLE_EQ(model->Current().volume, 1.0);
    controller->GetVolume(after);
    EXPECT_EQ(after, VolumeScale::VolumeAt(VolumeScale::kSliderMaximum));
    // Louder than the slider's top by key: still 1.0.
    controller->SetVolume(VolumeScale::StepVolume(80));
    EXPECT_DOUBLE_EQ(model->Current().volume, 1.0);
}

TEST_F(MediaPlayerModelTest, RaiseAndQuitGoToTheWindow)
{
    // Both work with the radio closed, and each reaches the host once.
    model->Raise();
    model->Quit();
    EXPECT_EQ(host.raised, 1);
    EXPECT_EQ(host.quit, 1);
}

} // namespace
} // namespace korvo::test
