// Sleep and wake through a mock logind on a private bus: suspend closes the
// radio and cancels the running event, resume reopens; the sleep inhibitor
// is held exactly while a file is written.
#include "tests/ui/main/MainWindowFixture.h"
#include "tests/ui/main/MockLogind.h"
#include "ui/main/LogindPowerMonitor.h"

namespace korvo::test {
namespace {

class MainWindowPowerTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(logind.Ready()) << "no mock logind (python3-dbusmock, dbus-daemon)";
        // The monitor is made before any test calls MakeWindow, which copies the `power` pointer
        // into the window's services.
        monitor = std::make_unique<CLogindPowerMonitor>(logind.Bus());
        power = monitor.get();
    }
    void TearDown() override
    {
        // The window holds a plain pointer to the monitor, so it is destroyed before the monitor
        // is.
        MainWindowFixture::TearDown();
        monitor.reset();
    }

    // Asks the mock logind, not the monitor, so it shows what the other side of the bus sees.
    std::size_t Inhibitors() { return logind.Inhibitors().size(); }

    MockLogind logind;
    std::unique_ptr<CLogindPowerMonitor> monitor;
};

TEST_F(MainWindowPowerTest, SuspendClosesTheRadioAndCancelsTheEventResumeReopens)
{
    ASSERT_TRUE(MakeWindow());
    window->show();
    // The event runs from 18:31 for 30 minutes. Setting the clock one second past its start and
    // calling the timer handler directly starts it without real waiting.
    ASSERT_TRUE(scheduler->AddEvent(Event("Jazz", kFriday1830 + 60, 30)));
    clock.set(kFriday1830 + 61);
    window->OnScheduleTimer();
    ASSERT_TRUE(scheduler->IsRunning());
    EXPECT_TRUE(Hear(0.3));

    ASSERT_TRUE(logind.EmitPrepareForSleep(true));
    ASSERT_TRUE(WaitUntil([&] { return !controller->IsConnected(); }));
    EXPECT_FALSE(scheduler->IsRunning());
    EXPECT_FALSE(controller->IsRecording());
    // The cancelled event is still filed as recorded, since part of it had been written.
    EXPECT_EQ(scheduler->GetRecordedList().GetCount(), 1u);
    EXPECT_FALSE(window->StatusTimer().isActive());
    EXPECT_FALSE(window->ScheduleTimer().isActive());

    // The same signal with false announces the wake-up; the window has to reconnect and restart
    // both timers by itself.
    ASSERT_TRUE(logind.EmitPrepareForSleep(false));
    ASSERT_TRUE(WaitUntil([&] { return controller->IsConnected(); }));
    EXPECT_TRUE(window->StatusTimer().isActive());
    EXPECT_TRUE(window->ScheduleTimer().isActive());
    EXPECT_TRUE(Control<CBmpButton>(1037).isEnabled());
}

TEST_F(MainWindowPowerTest, InhibitorIsHeldExactlyWhileRecording)
{
    ASSERT_TRUE(MakeWindow());
    EXPECT_EQ(Inhibitors(), 0u);
    window->OnInstantRecord();
    ASSERT_TRUE(controller->IsRecording());
    // One snapshot, so the three fields checked below belong to the same inhibitor. Mode "delay"
    // only postpones sleep for a limited time, where "block" would forbid it.
    const auto held = logind.Inhibitors();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].what, "sleep");
    EXPECT_EQ(held[0].who, "Korvo");
    EXPECT_EQ(held[0].mode, "delay");
    EXPECT_TRUE(Hear(0.3));
    // The second call stops the recording. The monitor's own flag drops at once, but logind learns
    // of the release separately, so its count is polled.
    window->OnInstantRecord();
    EXPECT_FALSE(monitor->IsSleepDelayed());
    EXPECT_TRUE(WaitUntil([&] { return Inhibitors() == 0u; }));
}

TEST_F(MainWindowPowerTest, SleepDuringAnInstantRecordingFilesItAndLetsGo)
{
    ASSERT_TRUE(MakeWindow());
    window->OnInstantRecord();
    ASSERT_TRUE(monitor->IsSleepDelayed());
    EXPECT_TRUE(Hear(0.3));
    // No scheduled event is involved here: the suspend alone must end the recording, release the
    // record button's latch, file the result and drop the inhibitor.
    ASSERT_TRUE(logind.EmitPrepareForSleep(true));
    ASSERT_TRUE(WaitUntil([&] { return !controller->IsConnected(); }));
    EXPECT_FALSE(window->IsRecordLatched());
    EXPECT_EQ(scheduler->GetRecordedList().GetCount(), 1u);
    EXPECT_FALSE(monitor->IsSleepDelayed());
}

} // namespace
} // namespace korvo::test
