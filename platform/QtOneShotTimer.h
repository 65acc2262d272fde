#pragma once

#include "platform/OneShotTimer.h"

#include <memory>

class QTimer;

namespace korvo {

// A OneShotTimer on Qt's event loop of the thread that makes it.
class QtOneShotTimer final : public OneShotTimer {
public:
    QtOneShotTimer();
    ~QtOneShotTimer() override;

    void Start(int ms, Task task) override;
    void Stop() override;
    bool IsActive() const override;

private:
    std::unique_ptr<QTimer> timer_;
    Task task_;
};

} // namespace korvo
