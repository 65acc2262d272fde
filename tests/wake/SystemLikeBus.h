#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace korvo::test {

// A private bus configured like the system bus (calls denied unless a
// policy allows them), with the wake helper's shipped bus policy included
// and the helper activatable on demand, writing to a file in place of the
// RTC node. Stand-ins for polkit and the systemd manager run on it on
// request; everything started is stopped with the bus.
class SystemLikeBus {
public:
    explicit SystemLikeBus(int helperIdleMs = 60000);
    ~SystemLikeBus();

    bool Ready() const { return ready_; }
    QDBusConnection Bus() const { return QDBusConnection(connectionName_); }

    // The file the helper writes instead of the RTC node, and what it holds.
    const QString& AlarmFile() const { return alarmFile_; }
    std::string AlarmText() const;

    // python-dbusmock's polkit; `allowed` decides the helper's action.
    bool StartPolkit(bool allowed);
    // The systemd user manager stand-in (tests/wake/systemd_user_manager.py)
    // with the given version and, when set, the error it refuses timers with.
    bool StartSystemd(const QString& version, const QString& refusal = {});
    struct Timer {
        std::string name, calendar;
        bool wakeSystem = false;
        std::string serviceExec;
        bool operator==(const Timer&) const = default;
        friend void PrintTo(const Timer& t, std::ostream* os)
        {
            *os << t.name << " at " << t.calendar << (t.wakeSystem ? " waking" : " not waking") << " runs "
                << t.serviceExec;
        }
    };
    std::vector<Timer> Timers();

    // SetWakeAlarm on the helper with the arguments as given.
    QDBusMessage CallHelper(const QVariantList& arguments);
    // Ends the helper if the bus started it.
    void StopHelper();

private:
    bool StartMock(QProcess& process, const QStringList& arguments, const QString& name);
    bool WriteConfig(int helperIdleMs);

    QTemporaryDir dir_;
    QString address_;
    QString alarmFile_;
    QProcess daemon_;
    std::vector<std::unique_ptr<QProcess>> mocks_;
    QString connectionName_ = QStringLiteral("korvo-system-like-bus");
    bool ready_ = false;
};

} // namespace korvo::test
