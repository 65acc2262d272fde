/*
 * Checks how work reaches the UI thread and how time is supplied. QueueUiDispatcher keeps posted
 * tasks until drain runs them, while QtUiDispatcher has them run by the Qt event loop.
 */
#include "platform/Clock.h"
#include "platform/QtUiDispatcher.h"
#include "platform/QueueUiDispatcher.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace korvo {
namespace {

TEST(QueueUiDispatcher, RunsTasksOnlyWhenDrainedInOrder)
{
    QueueUiDispatcher ui;
    std::vector<int> ran;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            ui.post([&ran, i] { ran.push_back(i); });
    });
    // Joining first makes the pending count exact and lets this thread read the vector without a
    // race.
    worker.join();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(ui.pending(), 3u);
    EXPECT_EQ(ui.drain(), 3);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

TEST(QueueUiDispatcher, TasksPostedWhileDrainingRunInTheSameDrain)
{
    QueueUiDispatcher ui;
    int ran = 0;
    ui.post([&] {
        ++ran;
        ui.post([&] { ++ran; });
    });
    // Both tasks are counted, so drain has to look at the queue again after each task instead of
    // fixing the number at the start.
    EXPECT_EQ(ui.drain(), 2);
    EXPECT_EQ(ran, 2);
}

TEST(QtUiDispatcher, RunsOnTheEventLoopThread)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    QtUiDispatcher ui;
    std::thread::id ranOn;
    std::thread worker([&] {
        ui.post([&] {
            ranOn = std::this_thread::get_id();
            QCoreApplication::quit();
        });
    });
    worker.join();
    // The task was posted before the loop started and waits for it; its quit call, made from
    // inside the loop, is what lets exec return.
    QCoreApplication::exec();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(Clock, FakeClockMovesOnlyWhenTold)
{
    FakeClock clock(1000);
    EXPECT_EQ(clock.now(), 1000);
    clock.advance(61);
    EXPECT_EQ(clock.now(), 1061);
    clock.set(5);
    EXPECT_EQ(clock.now(), 5);
    EXPECT_GT(SystemClock().now(), 1700000000);
}

} // namespace
} // namespace korvo
