// The engine's small parts on their own: volume units and the bus queue.
#include "audio/AudioControl.h"
#include "audio/BusEventQueue.h"

#include <atomic>
#include <gst/gst.h>
#include <gtest/gtest.h>

namespace korvo::test {
namespace {

TEST(AudioControlUnits, HundredthsOfDecibelsToLinearAndBack)
{
    // Volumes are hundredths of a decibel, so linear is 10^(volume / 2000): -600 gives 10^-0.3,
    // about 0.501187. The bottom of the scale is exact silence; the formula's 0.00001 would miss
    // 0.0 by more than the tolerance.
    struct Case {
        std::int32_t volume;
        double linear;
    } cases[] = {{0, 1.0}, {-600, 0.501187}, {-2000, 0.1}, {-6000, 0.001}, {-10000, 0.0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(AudioControl::ToLinear(c.volume), c.linear, 1e-6) << c.volume;
        EXPECT_EQ(AudioControl::FromLinear(c.linear), c.volume) << c.volume;
    }
    // By the formula 1e-9 would be -18000, so the result is clamped.
    EXPECT_EQ(AudioControl::FromLinear(1e-9), -10000); // below the scale: silent
}

TEST(AudioControlUnits, WithoutElementsEveryCallFails)
{
    AudioControl control;
    std::int32_t value = 5;
    EXPECT_EQ(control.PutVolume(0), E_FAIL);
    EXPECT_EQ(control.GetVolume(value), E_FAIL);
    EXPECT_EQ(control.PutBalance(0), E_FAIL);
    // A failed read leaves the caller's value untouched.
    EXPECT_EQ(value, 5);
}

class BusEventQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gst_init(nullptr, nullptr);
        // A new pipeline has a floating reference; sinking it gives the test one of its own to
        // release in TearDown.
        pipeline_ = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr)));
    }
    void TearDown() override
    {
        queue_.Detach();
        gst_object_unref(pipeline_);
    }
    void Post(GstMessage* message)
    {
        GstBus* bus = gst_element_get_bus(pipeline_);
        // Posting takes over the message, so only the bus is released here.
        gst_bus_post(bus, message);
        gst_object_unref(bus);
    }
    // The message copies error_, so one error serves many posts and each test frees it once at its
    // end.
    GstMessage* Error() { return gst_message_new_error(GST_OBJECT(pipeline_), error_, "test"); }

    GstElement* pipeline_ = nullptr;
    GError* error_ = g_error_new_literal(GST_CORE_ERROR, GST_CORE_ERROR_FAILED, "failed");
    BusEventQueue queue_;
    std::atomic<int> wakes_{0};
};

TEST_F(BusEventQueueTest, OneWakePerDrainAndOnlyMessagesThatMatter)
{
    queue_.Attach(pipeline_, [this] { return ++wakes_, true; });
    Post(gst_message_new_state_changed(GST_OBJECT(pipeline_), GST_STATE_NULL, GST_STATE_READY,
                                       GST_STATE_VOID_PENDING));
    EXPECT_EQ(wakes_, 0);
    Post(Error());
    Post(gst_message_new_eos(GST_OBJECT(pipeline_)));
    // The end-of-stream message finds a wake already pending and asks for no second one.
    EXPECT_EQ(wakes_, 1);
    EXPECT_EQ(queue_.EosCount(), 1u);

    int drained = 0;
    while (queue_.Pop())
        ++drained;
    EXPECT_EQ(drained, 2);
    // Emptying the queue arms the wake again.
    Post(Error());
    EXPECT_EQ(wakes_, 2);
    g_error_free(error_);
}

TEST_F(BusEventQueueTest, AWakeThatCannotBeDeliveredIsTriedAgainAndTheQueueIsBounded)
{
    bool deliver = false;
    queue_.Attach(pipeline_, [&] { return ++wakes_, deliver; });
    for (std::size_t i = 0; i < BusEventQueue::kMaxQueued + 10; ++i)
        Post(Error());
    // No wake was delivered, so each post tries again, even once the queue is full.
    EXPECT_EQ(wakes_, static_cast<int>(BusEventQueue::kMaxQueued + 10));
    deliver = true;
    Post(Error());
    Post(Error());
    // The first post after delivery works adds one wake; the second finds it pending.
    EXPECT_EQ(wakes_, static_cast<int>(BusEventQueue::kMaxQueued + 11));
    std::size_t kept = 0;
    while (queue_.Pop())
        ++kept;
    EXPECT_EQ(kept, BusEventQueue::kMaxQueued);
    g_error_free(error_);
}

} // namespace
} // namespace korvo::test
