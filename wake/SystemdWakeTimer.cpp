/*
 * Holds a wake-up as a transient systemd timer, reached through blocking D-Bus calls. Arm and
 * Clear both begin with the version check and a fresh list of timers, so the state lives in
 * systemd and not in this object: timers left by an earlier process are found by their name
 * prefix. The wake time is part of the unit name, which lets Arm recognise a timer it need not
 * start again.
 */
#include "wake/SystemdWakeTimer.h"

#include "wake/SystemdUnitTypes.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <ctime>
#include <vector>

namespace korvo::wake {
namespace {

const QString kService = QStringLiteral("org.freedesktop.systemd1");
const QString kPath = QStringLiteral("/org/freedesktop/systemd1");
const QString kManager = QStringLiteral("org.freedesktop.systemd1.Manager");
// ListTimers searches by this prefix too, so timers still running under an old prefix would no
// longer be found after a change.
constexpr const char* kUnitPrefix = "korvo-wake-";
// Limits each call by itself; Arm makes several in a row and can block for longer in total.
constexpr int kTimeoutMs = 10000;
// The service the timer starts: waking the machine is all it is for.
const QString kDoNothing = QStringLiteral("/bin/true");

QDBusMessage ManagerCall(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kManager, method);
}

std::string Reason(const QDBusMessage& reply)
{
    return (reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString();
}

// The major version from systemd's Version property ("252.39-1~deb12u2",
// "v246", "255"); 0 when there is none.
int MajorVersion(const QString& version)
{
    int major = 0;
    for (qsizetype i = version.startsWith(QLatin1Char('v')) ? 1 : 0; i < version.size(); ++i) {
        // Stopping at the first non-digit turns "252.39-1" into 252. The bound keeps a long run of
        // digits from overflowing: 100000 still passes and grows to 1000009 at most, which ends
        // the loop.
        if (!version[i].isDigit() || major > 100000)
            break;
        major = major * 10 + version[i].digitValue();
    }
    return major;
}

UnitProperty Property(const char* name, const QVariant& value)
{
    return {QString::fromLatin1(name), QDBusVariant(value)};
}

} // namespace

SystemdWakeTimer::SystemdWakeTimer(QDBusConnection userBus) : bus_(std::move(userBus))
{
    RegisterUnitTypes();
}

std::string SystemdWakeTimer::TimerName(std::int64_t wakeAt)
{
    return kUnitPrefix + std::to_string(wakeAt) + ".timer";
}

std::string SystemdWakeTimer::CalendarTime(std::int64_t wakeAt)
{
    const std::time_t t = static_cast<std::time_t>(wakeAt);
    std::tm utc{};
    // The broken-down time has to be UTC to match the suffix in the format, whatever the local
    // zone: 1797353880 gives "2026-12-15 16:58:00 UTC".
    gmtime_r(&t, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

bool SystemdWakeTimer::IsSupported(std::string& why)
{
    if (!bus_.isConnected()) {
        why = "no session bus";
        return false;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kManager << QStringLiteral("Version");
    const QDBusMessage reply = bus_.call(get, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        why = "no systemd user manager (" + Reason(reply) + ")";
        return false;
    }
    // Properties.Get wraps the value in a variant, which is taken off first. A version without
    // leading digits counts as 0 and so as too old.
    const QString version = reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
    if (MajorVersion(version) < kFirstWakingVersion) {
        why = "systemd " + version.toStdString() + " cannot wake the machine for a user (254 or later can)";
        return false;
    }
    return true;
}

bool SystemdWakeTimer::ListTimers(std::vector<std::string>& names, std::string& why)
{
    QDBusMessage list = ManagerCall(QStringLiteral("ListUnitsByPatterns"));
    // The empty first list sets no condition on the unit state; only the name pattern selects.
    list << QStringList{} << QStringList{QString::fromLatin1(kUnitPrefix) + QStringLiteral("*.timer")};
    const QDBusMessage reply = bus_.call(list, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        why = Reason(reply);
        return false;
    }
    // a(ssssssouso): only the name, the first field, matters here.
    const QDBusArgument units = reply.arguments().constFirst().value<QDBusArgument>();
    units.beginArray();
    while (!units.atEnd()) {
        QString name, description, load, active, sub, following, jobType, jobPath;
        QDBusObjectPath unitPath, job;
        uint jobId = 0;
        units.beginStructure();
        // The argument is read as a stream, so all ten fields have to be taken in order and with
        // their exact types, though nine are dropped.
        units >> name >> description >> load >> active >> sub >> following >> unitPath >> jobId >> jobType >>
            job;
        units.endStructure();
        names.push_back(name.toStdString());
    }
    units.endArray();
    return true;
}

bool SystemdWakeTimer::StartTimer(std::int64_t wakeAt, std::string& why)
{
    const QString timer = QString::fromStdString(TimerName(wakeAt));
    // Cuts off ".timer", six characters. The shared stem matters: a timer that names no unit
    // starts the service of the same name.
    const QString service = timer.chopped(6) + QStringLiteral(".service");
    // Without RemainAfterElapse=false an elapsed timer would stay loaded and keep turning up in
    // ListTimers. The accuracy is in microseconds, so 1000000 is one second; systemd's default
    // would allow a minute's delay.
    const UnitProperties timerProperties{
        Property("Description", QStringLiteral("Wake the machine for a scheduled Korvo recording")),
        Property("TimersCalendar",
                 QVariant::fromValue(CalendarTimers{
                     {QStringLiteral("OnCalendar"), QString::fromStdString(CalendarTime(wakeAt))}})),
        Property("WakeSystem", true),
        Property("RemainAfterElapse", false),
        Property("AccuracyUSec", QVariant::fromValue(quint64{1000000})),
    };
    // Defines the service within the same call, so no unit file has to be installed. The path
    // appears twice because the argument list begins with argv[0].
    const AuxUnits aux{
        {service,
         {Property("Description", QStringLiteral("Korvo wake-up")),
          Property("ExecStart", QVariant::fromValue(ExecCommands{{kDoNothing, {kDoNothing}, false}}))}}};
    QDBusMessage start = ManagerCall(QStringLiteral("StartTransientUnit"));
    start << timer << QStringLiteral("replace") << QVariant::fromValue(timerProperties)
          << QVariant::fromValue(aux);
    const QDBusMessage reply = bus_.call(start, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        why = "systemd refused the wake timer (" + Reason(reply) + ")";
        return false;
    }
    return true;
}

void SystemdWakeTimer::StopUnit(const std::string& name)
{
    QDBusMessage stop = ManagerCall(QStringLiteral("StopUnit"));
    stop << QString::fromStdString(name) << QStringLiteral("replace");
    // A timer that elapsed meanwhile is gone already; that is what we wanted.
    bus_.call(stop, QDBus::Block, kTimeoutMs);
}

// A failed start returns before the stop loop, so earlier timers keep running. With timers for
// 1000 and 2000 listed and 2000 wanted, nothing is started and only 1000 is stopped.
bool SystemdWakeTimer::Arm(std::int64_t wakeAt, std::string& why)
{
    std::vector<std::string> timers;
    if (!IsSupported(why) || !ListTimers(timers, why))
        return false;
    const std::string wanted = TimerName(wakeAt);
    bool present = false;
    for (const std::string& name : timers)
        present = present || name == wanted;
    if (!present && !StartTimer(wakeAt, why))
        return false;
    for (const std::string& name : timers)
        if (name != wanted)
            StopUnit(name);
    return true;
}

// Finding no timers is a success.
bool SystemdWakeTimer::Clear(std::string& why)
{
    std::vector<std::string> timers;
    if (!IsSupported(why) || !ListTimers(timers, why))
        return false;
    for (const std::string& name : timers)
        StopUnit(name);
    return true;
}

} // namespace korvo::wake
