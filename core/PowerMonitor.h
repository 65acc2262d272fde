#pragma once

#include <QObject>

namespace korvo {

// The machine's sleep as the programs see it: a signal before it sleeps
// and one after it woke up, and a way to hold sleep off while a recording
// is being written (the file is finished first).
class PowerMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Holds sleep off (true) until released (false). Repeated calls with the
    // same value change nothing.
    virtual void SetSleepDelayed(bool delayed) = 0;
    virtual bool IsSleepDelayed() const = 0;

signals:
    void Suspending();
    void Resumed();
};

} // namespace korvo
