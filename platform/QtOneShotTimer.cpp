/*
 * Puts a single-shot QTimer behind the one-task timer interface; Start replaces both the waiting
 * task and its deadline.
 */
#include "platform/QtOneShotTimer.h"

#include <QTimer>

namespace korvo {

QtOneShotTimer::QtOneShotTimer() : timer_(std::make_unique<QTimer>())
{
    timer_->setSingleShot(true);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        // Empties the member before the call, so that a task which calls Start again keeps its new
        // successor.
        Task task = std::move(task_);
        task_ = nullptr;
        if (task)
            task();
    });
}

QtOneShotTimer::~QtOneShotTimer() = default;

void QtOneShotTimer::Start(int ms, Task task)
{
    task_ = std::move(task);
    timer_->start(ms);
}

void QtOneShotTimer::Stop()
{
    timer_->stop();
    task_ = nullptr;
}

bool QtOneShotTimer::IsActive() const
{
    return timer_->isActive();
}

} // namespace korvo
