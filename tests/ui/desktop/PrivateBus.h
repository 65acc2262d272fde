#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace korvo::test {

// A session bus of the test's own (dbus-daemon), a connection of this
// process to it, and the command-line clients run against it while this
// process keeps serving its calls.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();

    bool Ready() const { return ready_; }
    const QString& Address() const { return address_; }
    QDBusConnection Bus() const { return QDBusConnection(connectionName_); }

    // Runs `gdbus <arguments> --address <bus>` to its end, serving this
    // process's D-Bus calls meanwhile. Its output; empty on failure.
    QString Gdbus(const QStringList& arguments);
    // The same for a call expected to fail: what gdbus printed on standard
    // error (it names the D-Bus error); empty when the call succeeded.
    QString GdbusError(const QStringList& arguments);
    // Starts `gdbus <arguments>` without waiting for it.
    void StartGdbus(QProcess& gdbus, const QStringList& arguments);
    // A property of the media-player object as gdbus prints it.
    QString MprisProperty(const QString& interface, const QString& name);
    // Calls a method of the media-player object; true when it returned.
    bool MprisCall(const QString& method);

    // Starts a program with this bus as its session bus and waits until it
    // owns `name`.
    bool StartService(QProcess& process, const QString& program, const QStringList& arguments,
                      const QString& name);

private:
    QProcess daemon_;
    QString address_;
    QString connectionName_ = QStringLiteral("korvo-private-session");
    bool ready_ = false;
};

} // namespace korvo::test
