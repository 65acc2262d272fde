#include "app/ScheduleTimer.h"
#include "audio/CodecFormat.h"
#include "platform/Clock.h"
#include "schedule/ControllerScheduleHost.h"
#include "schedule/Scheduler.h"
#include "settings/UiState.h"
#include "tests/app/ControllerFixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace korvo::test {
namespace {

// 2027-01-08 18:30:00 UTC, a Friday.
constexpr std::int64_t kFriday1830 = 1799433000;

// Power of one frequency in a block of samples (Goertzel).
double TonePower(const std::vector<std::int16_t>& samples, double hz, int rate)
{
    const double coeff = 2.0 * std::cos(2.0 * M_PI * hz / rate);
    double s1 = 0, s2 = 0;
    for (std::int16_t x : samples) {
        const double s = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

// The left channel of a 16-bit stereo capture WAV with its 46-byte header.
std::vector<std::int16_t> LeftChannel(const std::string& wav)
{
    std::vector<std::int16_t> left;
    for (std::size_t i = 46; i + 4 <= wav.size(); i += 4) {
        std::int16_t v;
        std::memcpy(&v, wav.data() + i, 2);
        left.push_back(v);
    }
    return left;
}

std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, pipe))
            out += buf;
        ::pclose(pipe);
    }
    return out;
}

// A scheduled event run end to end: the controller on the simulated
// receiver and real pipelines, the scheduler on a fake clock.
class ScheduledRecordingTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        ::tzset();
        ASSERT_EQ(controller->OpenEx(true), S_OK);
        store.Load(home / "Schedule.ini");
        scheduler->LoadSchedule(&store);
        scheduler->Attach(&events);
        scheduler->GetRecordedList().Attach(&events);
    }

    void TearDown() override
    {
        scheduler->Detach(&events);
        scheduler->GetRecordedList().Detach(&events);
        scheduler.reset(); // saves the schedule through the controller
        ControllerFixture::TearDown();
    }

    std::unique_ptr<CSchedEvent> Event(const char* name, std::int64_t start, int minutes)
    {
        auto event = std::make_unique<CSchedEvent>(start);
        event->name = name;
        event->duration = minutes;
        event->band = kBandFM;
        event->frequency = 101100; // the simulated "Sim Pop", a 784 Hz tone
        event->format = controller->FindFormat("WAV Format");
        event->locationIndex = 0;
        return event;
    }

    // The schedule timer's next tick, as the window and korvoctl time it (one
    // second into a minute, never within half a minute of the last tick).
    void NextMinute()
    {
        clock.set(clock.now() + MsUntilScheduleTick(clock, true) / 1000);
        scheduler->Tick();
        ui->drain();
    }

    ScopedEnv tz{"TZ", "UTC"};
    FakeClock clock{kFriday1830 - 2};
    CUiState store;
    CControllerScheduleHost host{*controller};
    std::unique_ptr<CScheduler> scheduler = std::make_unique<CScheduler>(host, clock);
    Recorder events;
};

TEST_F(ScheduledRecordingTest, DueEventTunesRecordsStopsAndFilesTheRecording)
{
    controller->SetMute(true);
    ASSERT_TRUE(scheduler->AddEvent(Event("Jazz", kFriday1830, 2)));
    scheduler->Tick(); // due within five seconds: starts now
    ASSERT_TRUE(scheduler->IsRunning());
    EXPECT_EQ(receiver->frequencyKHz(), 101100);
    const std::vector<std::uint8_t> tune{0x00, 0xC0, 0x02, 0x22, 0xF4, 0x00, 0x00};
    const auto written = receiver->writtenReports();
    EXPECT_NE(std::find(written.begin(), written.end(), tune), written.end())
        << "no tune command for 101.1 MHz";
    EXPECT_TRUE(controller->IsRecording());
    EXPECT_TRUE(Hear(1.0));

    NextMinute();
    EXPECT_TRUE(scheduler->IsRunning());
    NextMinute(); // the second minute: its duration is reached
    EXPECT_FALSE(scheduler->IsRunning());
    EXPECT_FALSE(controller->IsRecording());

    EXPECT_EQ(events.Codes(),
              (std::vector<std::uint16_t>{NotifyCode::EventStarting, NotifyCode::EventStarted,
                                          NotifyCode::RecordedAdded, NotifyCode::EventEnded}));
    ASSERT_EQ(scheduler->GetRecordedList().GetCount(), 1u);
    const std::string path = scheduler->GetRecordedList().GetFirstRecord()->location;
    EXPECT_EQ(path, home / "Music/Jazz_Fri_01_08_18_30.wav");

    // The radio is back where it was, muted as before.
    EXPECT_EQ(controller->GetFrequency(), 90500);
    EXPECT_EQ(receiver->frequencyKHz(), 90500);
    EXPECT_TRUE(controller->IsMuted());

    // A file other tools read, holding the station's tone.
    EXPECT_NE(RunCommand("soxi -t '" + path + "' 2>&1").find("wav"), std::string::npos);
    const auto left = LeftChannel(ReadFile(path));
    ASSERT_GT(left.size(), 44100u / 2);
    const std::vector<std::int16_t> tail(left.end() - 22050, left.end());
    EXPECT_GT(TonePower(tail, 784.0, 44100), 100.0 * TonePower(tail, 660.0, 44100));
}

TEST_F(ScheduledRecordingTest, BackToBackEventsChangeOverInTheSameTick)
{
    ASSERT_TRUE(scheduler->AddEvent(Event("First", kFriday1830, 1)));
    auto second = Event("Second", kFriday1830 + 60, 1);
    second->frequency = 88100;
    ASSERT_TRUE(scheduler->AddEvent(std::move(second)));
    scheduler->Tick();
    ASSERT_TRUE(scheduler->IsRunning());
    EXPECT_TRUE(Hear(0.3));
    NextMinute();
    ASSERT_TRUE(scheduler->IsRunning());
    EXPECT_EQ(scheduler->GetRunningEvent()->name, "Second");
    EXPECT_EQ(receiver->frequencyKHz(), 88100);
    EXPECT_TRUE(controller->IsRecording());
    EXPECT_EQ(scheduler->GetRecordedList().GetCount(), 1u);
}

TEST_F(ScheduledRecordingTest, FailedStartIsAnnouncedWithItsCauseAndLeavesNoRecord)
{
    // A chosen file in a folder that does not exist.
    auto event = Event("Lost", kFriday1830, 1);
    event->locationIndex = 3;
    event->location = home / "gone/take.wav";
    ASSERT_TRUE(scheduler->AddEvent(std::move(event)));
    scheduler->Tick();
    EXPECT_EQ(events.Count(NotifyCode::EventFailed), 1);
    EXPECT_EQ(scheduler->GetStartFailure(), "The folder " + home / "gone" + " does not exist.");
    EXPECT_FALSE(controller->IsRecording());
    EXPECT_TRUE(Hear(0.3)); // listening goes on
    NextMinute();
    EXPECT_FALSE(scheduler->IsRunning());
    // No file was written, so no record claims one.
    EXPECT_EQ(events.Count(NotifyCode::RecordedAdded), 0);
    EXPECT_EQ(scheduler->GetRecordedList().GetCount(), 0u);
}

} // namespace
} // namespace korvo::test
