/*
 * Starts a dbus-daemon as a child process, reads the address it prints and opens a named
 * connection to it; that address is then given to every client and service started here. The
 * constructor fills in the state the other methods rely on. The two gdbus calls that wait for a
 * result keep the event loop turning, because the object being called may live in this process.
 */
#include "tests/ui/desktop/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QSignalSpy>

namespace korvo::test {
namespace {

const QString kMprisName = QStringLiteral("org.mpris.MediaPlayer2.korvo");
const QString kMprisPath = QStringLiteral("/org/mpris/MediaPlayer2");

} // namespace

PrivateBus::PrivateBus()
{
    // --nofork keeps the daemon a direct child, so terminate() and kill() reach it;
    // --print-address=1 writes the address to standard output, where QProcess can read it.
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
    // On a timeout ready_ stays false and address_ empty, so callers check Ready() before using
    // the bus.
    if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000))
        return;
    address_ = QString::fromLatin1(daemon_.readLine()).trimmed();
    ready_ = QDBusConnection::connectToBus(address_, connectionName_).isConnected();
}

PrivateBus::~PrivateBus()
{
    // Qt keeps connections by name for the whole process; the fixed name has to be given up before
    // a later instance can use it for its own daemon.
    QDBusConnection::disconnectFromBus(connectionName_);
    daemon_.terminate();
    if (!daemon_.waitForFinished(3000))
        daemon_.kill();
    daemon_.waitForFinished(3000);
}

void PrivateBus::StartGdbus(QProcess& gdbus, const QStringList& arguments)
{
    gdbus.start(QStringLiteral("gdbus"), QStringList(arguments) << QStringLiteral("--address") << address_);
}

QString PrivateBus::Gdbus(const QStringList& arguments)
{
    QProcess gdbus;
    // The spy exists before the start, so an exit during waitForStarted is already counted; the
    // isEmpty() test below then skips a wait for a signal that will not come again.
    QSignalSpy finished(&gdbus, &QProcess::finished);
    StartGdbus(gdbus, arguments);
    // The event loop runs while waiting: gdbus may be calling this process.
    if (!gdbus.waitForStarted(5000) || (finished.isEmpty() && !finished.wait(10000)))
        return {};
    if (gdbus.exitStatus() != QProcess::NormalExit || gdbus.exitCode() != 0)
        return {};
    return QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed();
}

QString PrivateBus::GdbusError(const QStringList& arguments)
{
    QProcess gdbus;
    QSignalSpy finished(&gdbus, &QProcess::finished);
    StartGdbus(gdbus, arguments);
    // A timeout returns a text of its own, since an empty string would read as a successful call.
    if (!gdbus.waitForStarted(5000) || (finished.isEmpty() && !finished.wait(10000)))
        return QStringLiteral("gdbus did not finish");
    if (gdbus.exitStatus() == QProcess::NormalExit && gdbus.exitCode() == 0)
        return {};
    return QString::fromUtf8(gdbus.readAllStandardError()).trimmed();
}

QString PrivateBus::MprisProperty(const QString& interface, const QString& name)
{
    return Gdbus({QStringLiteral("call"), QStringLiteral("--dest"), kMprisName,
                  QStringLiteral("--object-path"), kMprisPath, QStringLiteral("--method"),
                  QStringLiteral("org.freedesktop.DBus.Properties.Get"), interface, name});
}

bool PrivateBus::MprisCall(const QString& method)
{
    // gdbus prints the reply as a tuple, "()" when the method returns nothing. A method that
    // returns a value therefore gives false, as does a failed call, whose output is empty.
    return Gdbus({QStringLiteral("call"), QStringLiteral("--dest"), kMprisName,
                  QStringLiteral("--object-path"), kMprisPath, QStringLiteral("--method"), method}) ==
           QStringLiteral("()");
}

bool PrivateBus::StartService(QProcess& process, const QString& program, const QStringList& arguments,
                              const QString& name)
{
    QDBusConnection bus = Bus();
    // Watching begins before the program starts. The direct query below catches a name that is
    // already owned; otherwise the signal is awaited for up to 10 seconds.
    QDBusServiceWatcher watcher(name, bus, QDBusServiceWatcher::WatchForRegistration);
    QSignalSpy registered(&watcher, &QDBusServiceWatcher::serviceRegistered);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    return bus.interface()->isServiceRegistered(name) || registered.wait(10000);
}

} // namespace korvo::test
