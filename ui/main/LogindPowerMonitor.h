#pragma once

#include "core/PowerMonitor.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

namespace korvo {

// The power monitor over systemd-logind: its PrepareForSleep signal on the
// system bus, and a "delay" sleep inhibitor (held as the file descriptor
// logind hands out) while Korvo writes a file. Without logind nothing is
// heard and nothing is held; that is not an error.
class CLogindPowerMonitor final : public PowerMonitor {
    Q_OBJECT
public:
    explicit CLogindPowerMonitor(QDBusConnection bus = QDBusConnection::systemBus(),
                                 QObject* parent = nullptr);
    ~CLogindPowerMonitor() override;

    void SetSleepDelayed(bool delayed) override;
    bool IsSleepDelayed() const override { return inhibitor_.isValid(); }

private slots:
    void OnPrepareForSleep(bool sleeping);

private:
    QDBusConnection bus_;
    QDBusUnixFileDescriptor inhibitor_;
};

} // namespace korvo
