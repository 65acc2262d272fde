#include "tests/wake/SystemLikeBus.h"

#include "wake/WakeHelperNames.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace korvo::test {
namespace {

const QString kPolkitName = QStringLiteral("org.freedesktop.PolicyKit1");
const QString kPolkitPath = QStringLiteral("/org/freedesktop/PolicyKit1/Authority");
const QString kSystemdName = QStringLiteral("org.freedesktop.systemd1");
const QString kSystemdPath = QStringLiteral("/org/freedesktop/systemd1");
const QString kMockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

// True only if the whole text was accepted. Old content is replaced, and an empty text leaves an
// empty file.
bool WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Asks politely first and kills after five seconds. The last wait collects the ended process; one
// that never started or has already ended returns at once.
void Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
}

} // namespace

SystemLikeBus::SystemLikeBus(int helperIdleMs)
{
    // WriteConfig also sets address_, which the environment and the connection below rely on. Each
    // early return leaves ready_ false.
    if (!dir_.isValid() || !WriteConfig(helperIdleMs))
        return;
    // The same path stands in the activation file as the helper's alarm file. It starts out empty,
    // so text in it later was written by the helper.
    alarmFile_ = dir_.filePath(QStringLiteral("wakealarm"));
    if (!WriteFile(alarmFile_, {}))
        return;
    // Programs the bus starts inherit its environment: the helper finds this
    // bus as its system bus.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address_);
    daemon_.setProcessEnvironment(environment);
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + dir_.filePath(QStringLiteral("bus.conf")),
                   QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    // The daemon prints its address once it is listening, so waiting for that output keeps the
    // connection from being tried before the socket exists.
    if (!daemon_.waitForStarted(10000) || !daemon_.waitForReadyRead(10000))
        return;
    // Qt keeps the connection under this fixed name, which is how Bus() finds it. A second object
    // alive at the same time would be given the same connection, so use one at a time.
    ready_ = QDBusConnection::connectToBus(address_, connectionName_).isConnected();
}

SystemLikeBus::~SystemLikeBus()
{
    // The helper is looked up over the connection, so it goes first. The daemon goes last, after
    // everything that talks through it.
    StopHelper();
    QDBusConnection::disconnectFromBus(connectionName_);
    for (auto& mock : mocks_)
        Stop(*mock);
    Stop(daemon_);
}

void SystemLikeBus::StopHelper()
{
    if (!ready_)
        return;
    // The helper is the bus's child, not ours: it is found by its name and
    // ended by its pid, and gone once its name is.
    QDBusConnection bus = Bus();
    const QString name = QString::fromLatin1(wake::kHelperService);
    // Watching starts before the signal is sent, so the name's disappearance cannot slip by
    // unnoticed.
    QDBusServiceWatcher watcher(name, bus, QDBusServiceWatcher::WatchForUnregistration);
    QSignalSpy gone(&watcher, &QDBusServiceWatcher::serviceUnregistered);
    const QDBusReply<uint> pid = bus.interface()->servicePid(name);
    // No owner means the helper was never started or has already exited when idle.
    if (!pid.isValid() || pid.value() == 0)
        return;
    ::kill(static_cast<pid_t>(pid.value()), SIGTERM);
    // Waits only if the name is still there, for at most 20 seconds.
    if (bus.interface()->isServiceRegistered(name))
        gone.wait(20000);
}

bool SystemLikeBus::WriteConfig(int helperIdleMs)
{
    address_ = QStringLiteral("unix:path=") + dir_.filePath(QStringLiteral("system_bus_socket"));
    const QString services = dir_.filePath(QStringLiteral("services"));
    // The activation file is written into this directory below, so it must exist by then.
    if (!QDir().mkpath(services))
        return false;
    const passwd* account = ::getpwuid(::getuid());
    if (!account)
        return false;
    // The account record lies in storage that the C library may reuse, so the name is copied out.
    const QString user = QString::fromLocal8Bit(account->pw_name);
    // The stand-ins run as the test's user; the helper's own name is left to
    // the shipped policy when that user is root, as on a real system.
    QString ownHelper;
    // The shipped policy lets only root own the helper's name. Run by another user, the activated
    // helper could not claim it without this extra rule.
    if (::getuid() != 0)
        ownHelper = QStringLiteral("<allow own=\"org.korvo.WakeHelper1\"/>");
    // The shipped policy is included last because later rules win: its allow rules for the default
    // context must come after the general denial of method calls here. All five values are filled
    // in by one arg() call, so a percent sign in a path is not taken for a placeholder.
    const QString config =
        QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>%1</listen>
  <auth>EXTERNAL</auth>
  <servicedir>%2</servicedir>
  <policy context="default">
    <allow user="*"/>
    <deny own="*"/>
    <deny send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Introspectable"/>
  </policy>
  <policy user="%3">
    <allow own="org.freedesktop.PolicyKit1"/>
    <allow own="org.freedesktop.systemd1"/>
    <allow send_destination="org.freedesktop.PolicyKit1"/>
    <allow send_destination="org.freedesktop.systemd1"/>
    %4
  </policy>
  <include>%5</include>
</busconfig>
)")
            .arg(address_, services, user, ownHelper,
                 QStringLiteral(KORVO_SOURCE_DIR "/res/wake/org.korvo.WakeHelper1.conf"));
    // Here the helper gets the options that the installed files must not carry: the substitute
    // alarm file and the idle time in milliseconds.
    const QString activation =
        QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2 --alarm-file %3 --idle-exit-ms %4\n")
            .arg(QString::fromLatin1(wake::kHelperService), QStringLiteral(KORVO_WAKE_HELPER),
                 dir_.filePath(QStringLiteral("wakealarm")))
            .arg(helperIdleMs);
    return WriteFile(dir_.filePath(QStringLiteral("bus.conf")), config.toUtf8()) &&
           WriteFile(services + QStringLiteral("/org.korvo.WakeHelper1.service"), activation.toUtf8());
}

std::string SystemLikeBus::AlarmText() const
{
    QFile file(alarmFile_);
    // The marker keeps an unreadable file apart from an empty one, which gives an empty string.
    if (!file.open(QIODevice::ReadOnly))
        return "(unreadable)";
    return file.readAll().toStdString();
}

bool SystemLikeBus::StartMock(QProcess& process, const QStringList& arguments, const QString& name)
{
    QDBusConnection bus = Bus();
    // Set up before the process starts, so a quick registration is not missed.
    QDBusServiceWatcher watcher(name, bus, QDBusServiceWatcher::WatchForRegistration);
    QSignalSpy registered(&watcher, &QDBusServiceWatcher::serviceRegistered);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The mock looks for the system bus, and this points it at the private one.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address_);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock")} + arguments);
    // Success means the name is on the bus, not merely that Python started. The name may be there
    // already, so it is checked before waiting up to 20 seconds.
    return bus.interface()->isServiceRegistered(name) || registered.wait(20000);
}

bool SystemLikeBus::StartPolkit(bool allowed)
{
    // Stored before it is started, so the destructor stops it even if the name never appears. The
    // pointer keeps the process at one address while the list grows.
    mocks_.push_back(std::make_unique<QProcess>());
    if (!StartMock(*mocks_.back(), {QStringLiteral("--template"), QStringLiteral("polkitd")}, kPolkitName))
        return false;
    QDBusMessage set = QDBusMessage::createMethodCall(kPolkitName, kPolkitPath, kMockInterface,
                                                      QStringLiteral("SetAllowed"));
    // An empty list allows no action at all, which is how a refusal is set up.
    set << (allowed ? QStringList{QString::fromLatin1(wake::kSetAlarmAction)} : QStringList{});
    return Bus().call(set).type() == QDBusMessage::ReplyMessage;
}

bool SystemLikeBus::StartSystemd(const QString& version, const QString& refusal)
{
    // Builds a small JSON object, such as {"version": "255.4-1"}. The refusal key is left out when
    // no error is wanted.
    QString parameters = QStringLiteral("{\"version\": \"%1\"").arg(version);
    if (!refusal.isEmpty())
        parameters += QStringLiteral(", \"refusal\": \"%1\"").arg(refusal);
    parameters += QLatin1Char('}');
    mocks_.push_back(std::make_unique<QProcess>());
    return StartMock(*mocks_.back(),
                     {QStringLiteral("--template"),
                      QStringLiteral(KORVO_SOURCE_DIR "/tests/wake/systemd_user_manager.py"),
                      QStringLiteral("--parameters"), parameters},
                     kSystemdName);
}

std::vector<SystemLikeBus::Timer> SystemLikeBus::Timers()
{
    const QDBusMessage reply = Bus().call(
        QDBusMessage::createMethodCall(kSystemdName, kSystemdPath, kMockInterface, QStringLiteral("Timers")));
    std::vector<Timer> timers;
    // A failed call becomes one entry with the error in its name, so a test expecting no timers,
    // or certain ones, fails and shows why.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {{"(no answer: " + reply.errorMessage().toStdString() + ")", {}, false, {}}};
    // The array of structures arrives undecoded and is taken apart by hand. The fields must be
    // read in the order they were sent: name, calendar, wake flag, command.
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString name, calendar, exec;
        bool wake = false;
        list.beginStructure();
        list >> name >> calendar >> wake >> exec;
        list.endStructure();
        timers.push_back({name.toStdString(), calendar.toStdString(), wake, exec.toStdString()});
    }
    list.endArray();
    return timers;
}

QDBusMessage SystemLikeBus::CallHelper(const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(wake::kHelperService), QString::fromLatin1(wake::kHelperPath),
        QString::fromLatin1(wake::kHelperInterface), QString::fromLatin1(wake::kHelperMethod));
    call.setArguments(arguments);
    // Blocks for up to a minute, since the first call may also have to start the helper. Errors
    // come back as the reply message for the test to inspect.
    return Bus().call(call, QDBus::Block, 60000);
}

} // namespace korvo::test
