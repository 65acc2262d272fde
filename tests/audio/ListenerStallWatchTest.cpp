// Telling a listener that stopped reading from a slow one or a paused
// stream, on times the test sets.
#include "audio/ListenerStallWatch.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

using namespace std::chrono_literals;

class ListenerStallWatchTest : public ::testing::Test {
protected:
    ListenerStallWatch::TimePoint At(std::chrono::milliseconds t) const { return start_ + t; }

    ListenerStallWatch watch_{15s};
    ListenerStallWatch::TimePoint start_{};
};

TEST_F(ListenerStallWatchTest, AListenerThatTakesNothingOfWhatWaitsIsStalledAfterTheLimit)
{
    EXPECT_FALSE(watch_.Observe(7, 1000, 500, At(0s)));
    EXPECT_FALSE(watch_.Observe(7, 1000, 8000, At(10s)));
    EXPECT_FALSE(watch_.Observe(7, 1000, 9000, At(14999ms)));
    EXPECT_TRUE(watch_.Observe(7, 1000, 9000, At(15s)));
}

TEST_F(ListenerStallWatchTest, ProgressOrAPauseOfTheStreamStartsTheWaitAgain)
{
    struct Step {
        std::chrono::milliseconds at;
        std::uint64_t acknowledged;
        std::uint64_t unsent;
        bool stalled;
    } steps[] = {
        {0s, 0, 100, false},   {14s, 10, 100, false}, // a slow reader still takes some
        {28s, 10, 100, false},                        // 14 s without progress
        {29s, 10, 0, false},                          // nothing waits: the stream paused
        {43s, 10, 100, false},                        // data waits again, 14 s later
        {58s, 10, 100, true},                         // and nothing taken for 15 s since the pause
    };
    for (const Step& s : steps)
        EXPECT_EQ(s.stalled, watch_.Observe(3, s.acknowledged, s.unsent, At(s.at))) << s.at.count();
}

TEST_F(ListenerStallWatchTest, AReusedDescriptorStartsAfreshAndTheLimitCanChange)
{
    EXPECT_FALSE(watch_.Observe(5, 0, 100, At(0s)));
    watch_.Keep({});
    EXPECT_FALSE(watch_.Observe(5, 0, 100, At(20s))); // a new listener on the same number
    watch_.SetLimit(1s);
    EXPECT_TRUE(watch_.Observe(5, 0, 100, At(21s)));
    watch_.Forget(5);
    EXPECT_FALSE(watch_.Observe(5, 0, 100, At(30s)));
}

} // namespace
} // namespace korvo
