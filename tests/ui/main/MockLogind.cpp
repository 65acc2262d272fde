/*
 * Runs two child processes for tests: a message bus, and a Python mock that claims the login
 * service's name on it. The address printed by the bus links them: it opens the named connection
 * that later calls use, and it is passed to the mock as its system bus address. The constructor
 * has to get through this chain before signals can be sent or inhibitors listed; a step that fails
 * leaves ready_ false.
 */
#include "tests/ui/main/MockLogind.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QSignalSpy>

namespace korvo::test {
namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");

} // namespace

MockLogind::MockLogind()
{
    // --nofork keeps the daemon as the direct child, so the destructor's terminate() reaches it.
    // Descriptor 1 is its standard output, which readLine() reads below.
    bus_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                               QStringLiteral("--print-address=1")});
    if (!bus_.waitForStarted(5000) || !bus_.waitForReadyRead(5000))
        return;
    const QString address = QString::fromLatin1(bus_.readLine()).trimmed();
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName_);
    if (!bus.isConnected())
        return;

    // The watcher is in place before the mock starts: a name claimed before the check below is
    // found by that check, and one claimed after it by the signal.
    QDBusServiceWatcher watcher(kService, bus, QDBusServiceWatcher::WatchForRegistration);
    QSignalSpy registered(&watcher, &QDBusServiceWatcher::serviceRegistered);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
    logind_.setProcessEnvironment(environment);
    logind_.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                   QStringLiteral("logind")});
    ready_ = bus.interface()->isServiceRegistered(kService) || registered.wait(10000);
}

MockLogind::~MockLogind()
{
    QDBusConnection::disconnectFromBus(connectionName_);
    // The mock is stopped before the bus it is connected to.
    for (QProcess* process : {&logind_, &bus_}) {
        process->terminate();
        if (!process->waitForFinished(3000))
            process->kill();
        process->waitForFinished(3000);
    }
}

bool MockLogind::EmitPrepareForSleep(bool sleeping)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
    call << QStringLiteral("org.freedesktop.login1.Manager") << QStringLiteral("PrepareForSleep")
         << QStringLiteral("b") << QVariant::fromValue(QVariantList{QVariant(sleeping)});
    return Bus().call(call).type() == QDBusMessage::ReplyMessage;
}

std::vector<MockLogind::Inhibitor> MockLogind::Inhibitors()
{
    const QDBusMessage reply = Bus().call(QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors")));
    std::vector<Inhibitor> inhibitors;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return inhibitors;
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        Inhibitor inhibitor;
        uint uid = 0, pid = 0;
        list.beginStructure();
        // The fields must be read in the order they were sent; uid and pid are taken out just to
        // reach the end of the structure.
        list >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> uid >> pid;
        list.endStructure();
        inhibitors.push_back(inhibitor);
    }
    list.endArray();
    return inhibitors;
}

} // namespace korvo::test
