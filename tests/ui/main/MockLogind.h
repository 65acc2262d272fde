#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>

namespace korvo::test {

// A private message bus with python-dbusmock's logind on it: the test's
// stand-in for the system bus. Tests make it emit PrepareForSleep and read
// the inhibitors it holds.
class MockLogind {
public:
    MockLogind();
    ~MockLogind();

    bool Ready() const { return ready_; }
    QDBusConnection Bus() const { return QDBusConnection(connectionName_); }

    // PrepareForSleep(sleeping) as logind sends it.
    bool EmitPrepareForSleep(bool sleeping);
    // The inhibitors held: what, who and mode of each.
    struct Inhibitor {
        QString what, who, why, mode;
    };
    std::vector<Inhibitor> Inhibitors();

private:
    QProcess bus_;
    QProcess logind_;
    QString connectionName_ = QStringLiteral("korvo-mock-logind");
    bool ready_ = false;
};

} // namespace korvo::test
