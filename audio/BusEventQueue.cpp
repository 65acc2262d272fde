/*
 * Installs a sync handler on the bus, so messages are taken on the thread that posts them and none
 * reach the bus's own queue. The handler and the public methods share one State under its mutex.
 * wakePending limits wakes to one per drain: a queued message sets it, and it clears when Pop
 * finds the queue empty, when the wake fails, or through Rearm. A drain therefore has to call Pop
 * until it returns null.
 */
#include "audio/BusEventQueue.h"

#include <condition_variable>
#include <deque>
#include <gst/gst.h>
#include <mutex>

namespace korvo {

struct BusEventQueue::State {
    mutable std::mutex mutex;
    mutable std::condition_variable eosSeen;
    std::deque<GstPtr<GstMessage>> messages;
    Wake wake;
    bool wakePending = false;
    std::uint64_t eosCount = 0;
};

namespace {

bool Keep(GstMessage* message)
{
    const auto type = GST_MESSAGE_TYPE(message);
    return type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR || type == GST_MESSAGE_WARNING;
}

} // namespace

BusEventQueue::BusEventQueue() : state_(std::make_shared<State>()) {}

BusEventQueue::~BusEventQueue()
{
    Detach();
}

void BusEventQueue::Attach(GstElement* pipeline, Wake wake)
{
    Detach();
    {
        std::lock_guard lock(state_->mutex);
        state_->wake = std::move(wake);
        state_->wakePending = false;
        state_->eosCount = 0;
    }
    pipeline_ = Ref(pipeline);
    const GstPtr<GstBus> bus = Adopt(gst_element_get_bus(pipeline));
    // The handler gets its own heap-held share of the State, freed by the destroy callback, so the
    // State lives as long as the handler may use it.
    auto* handle = new std::shared_ptr<State>(state_);
    gst_bus_set_sync_handler(
        bus.get(),
        [](GstBus*, GstMessage* message, gpointer data) -> GstBusSyncReply {
            if (!Keep(message))
                return GST_BUS_DROP;
            auto& state = **static_cast<std::shared_ptr<State>*>(data);
            Wake wake;
            {
                std::lock_guard lock(state.mutex);
                // When full, the oldest message gives way: the 257th pushes out the first. An end
                // of stream lost this way still counts in eosCount.
                if (state.messages.size() >= kMaxQueued)
                    state.messages.pop_front();
                state.messages.push_back(Adopt(gst_message_ref(message)));
                if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
                    ++state.eosCount;
                    state.eosSeen.notify_all();
                }
                if (!state.wakePending && state.wake) {
                    state.wakePending = true;
                    wake = state.wake;
                }
            }
            // Called outside the lock, so a wake that calls Pop or Rearm at once does not
            // deadlock.
            if (wake && !wake()) {
                std::lock_guard lock(state.mutex);
                state.wakePending = false;
            }
            return GST_BUS_DROP;
        },
        handle, [](gpointer data) { delete static_cast<std::shared_ptr<State>*>(data); });
}

void BusEventQueue::Detach()
{
    if (pipeline_) {
        const GstPtr<GstBus> bus = Adopt(gst_element_get_bus(pipeline_.get()));
        gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
        pipeline_.reset();
    }
    std::lock_guard lock(state_->mutex);
    state_->messages.clear();
    state_->wake = nullptr;
    state_->wakePending = false;
}

bool BusEventQueue::Attached() const
{
    return pipeline_ != nullptr;
}

GstPtr<GstMessage> BusEventQueue::Pop()
{
    std::lock_guard lock(state_->mutex);
    if (state_->messages.empty()) {
        state_->wakePending = false;
        return nullptr;
    }
    GstPtr<GstMessage> m = std::move(state_->messages.front());
    state_->messages.pop_front();
    return m;
}

void BusEventQueue::Rearm()
{
    std::lock_guard lock(state_->mutex);
    state_->wakePending = false;
}

std::uint64_t BusEventQueue::EosCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->eosCount;
}

// Read EosCount before causing the end of stream and pass it here: with 0 passed, a count of 1
// ends the wait, even when it was reached before this call.
bool BusEventQueue::WaitForEos(std::uint64_t seenBefore, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(state_->mutex);
    return state_->eosSeen.wait_for(lock, timeout, [&] { return state_->eosCount > seenBefore; });
}

} // namespace korvo
