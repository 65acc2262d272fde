#pragma once

#include <functional>

namespace korvo {

// Hands work from any thread to the user-interface thread. post() never
// blocks and never runs the task inline; the task runs later on the UI thread.
class UiDispatcher {
public:
    using Task = std::function<void()>;
    virtual ~UiDispatcher() = default;
    virtual void post(Task task) = 0;
};

} // namespace korvo
