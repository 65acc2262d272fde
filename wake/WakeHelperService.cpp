/*
 * Serves the bus call that sets the RTC alarm. SetWakeAlarm checks the time, asks polkit about the
 * caller, checks the time again and only then writes the node; each refusal goes back as a D-Bus
 * error. The calls to polkit block, so requests are handled one after another. A single-shot
 * timer, restarted by every request, raises Idle when none follows.
 */
#include "wake/WakeHelperService.h"

#include "wake/WakeAlarmFile.h"
#include "wake/WakeHelperNames.h"
#include "wake/WakeTime.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMap>
#include <ctime>

namespace korvo::wake {
namespace {

using Details = QMap<QString, QString>;

// polkit's subject: a kind and its attributes, (sa{sv}).
struct PolkitSubject {
    QString kind;
    QVariantMap attributes;
};

// The begin and end calls make the two fields one structure, as polkit's signature demands, and
// not two separate arguments.
QDBusArgument& operator<<(QDBusArgument& argument, const PolkitSubject& subject)
{
    argument.beginStructure();
    argument << subject.kind << subject.attributes;
    argument.endStructure();
    return argument;
}

// Subjects are only sent here, but registering the type with QtDBus requires both operators.
const QDBusArgument& operator>>(const QDBusArgument& argument, PolkitSubject& subject)
{
    argument.beginStructure();
    argument >> subject.kind >> subject.attributes;
    argument.endStructure();
    return argument;
}

const QString kPolkitService = QStringLiteral("org.freedesktop.PolicyKit1");
const QString kPolkitPath = QStringLiteral("/org/freedesktop/PolicyKit1/Authority");
const QString kPolkitInterface = QStringLiteral("org.freedesktop.PolicyKit1.Authority");
// No authentication dialog: the action is allowed to the active session as
// it is, and refused to everyone else.
constexpr uint kNoInteraction = 0;
constexpr int kPolkitTimeoutMs = 25000;

std::int64_t Now()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace
} // namespace korvo::wake

// Needs global scope, so the namespace is closed around it, and has to come before the type's
// first use in a QVariant.
Q_DECLARE_METATYPE(korvo::wake::PolkitSubject)

namespace korvo::wake {

WakeHelperService::WakeHelperService(QDBusConnection bus, std::string alarmPath,
                                     std::chrono::milliseconds idle, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), alarmPath_(std::move(alarmPath))
{
    qDBusRegisterMetaType<PolkitSubject>();
    qDBusRegisterMetaType<Details>();
    idle_.setSingleShot(true);
    idle_.setInterval(idle);
    connect(&idle_, &QTimer::timeout, this, &WakeHelperService::Idle);
}

// The object is registered before the name is taken, so a call that arrives as soon as the name
// appears finds it. ExportAllSlots means that any public slot added to the class becomes callable
// from the bus.
bool WakeHelperService::Start()
{
    if (!bus_.registerObject(QString::fromLatin1(kHelperPath), this, QDBusConnection::ExportAllSlots))
        return false;
    if (!bus_.registerService(QString::fromLatin1(kHelperService)))
        return false;
    idle_.start();
    return true;
}

// Returning without an error reply tells the caller it succeeded. Clearing with 0 passes both time
// checks but still needs polkit's consent. An alarm 10 seconds ahead passes the first check and
// fails the second if polkit takes 12.
void WakeHelperService::SetWakeAlarm(qint64 alarm)
{
    idle_.start();
    // Checked before polkit is asked, so nonsense costs nothing, and again
    // before the write, as the answer may have taken a while.
    if (!IsAcceptableAlarm(alarm, Now())) {
        sendErrorReply(QString::fromLatin1(kErrorInvalidTime),
                       QStringLiteral("The wake alarm must be 0 or a time within the next 31 days."));
        return;
    }
    QString why;
    if (!IsAuthorized(message().service(), why)) {
        sendErrorReply(QString::fromLatin1(kErrorNotAuthorized), why);
        return;
    }
    if (!IsAcceptableAlarm(alarm, Now())) {
        sendErrorReply(QString::fromLatin1(kErrorInvalidTime), QStringLiteral("The wake time has passed."));
        return;
    }
    std::string failure;
    if (!WriteWakeAlarm(alarmPath_, alarm, failure))
        sendErrorReply(QString::fromLatin1(kErrorFailed), QString::fromStdString(failure));
    // Starts the interval afresh, since waiting for polkit may have used up much of it: up to 25
    // of the default 30 seconds.
    idle_.start();
}

// Fails closed: an error, a timeout or a reply of another shape counts as a refusal. The caller is
// identified by its bus connection name, which the bus assigns, not by anything in the request.
bool WakeHelperService::IsAuthorized(const QString& caller, QString& why)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kPolkitService, kPolkitPath, kPolkitInterface,
                                                       QStringLiteral("CheckAuthorization"));
    const PolkitSubject subject{QStringLiteral("system-bus-name"), {{QStringLiteral("name"), caller}}};
    call << QVariant::fromValue(subject) << QString::fromLatin1(kSetAlarmAction)
         << QVariant::fromValue(Details{}) << kNoInteraction << QString();
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kPolkitTimeoutMs);
    // The signature check also guarantees the one argument that is unpacked below.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QStringLiteral("(bba{ss})")) {
        why = QStringLiteral("polkit could not be asked: ") + reply.errorMessage();
        return false;
    }
    const QDBusArgument result = reply.arguments().constFirst().value<QDBusArgument>();
    bool authorized = false;
    bool challenge = false;
    Details details;
    result.beginStructure();
    // `challenge` and `details` are read only to get through the structure; a caller who would
    // first have to authenticate is refused.
    result >> authorized >> challenge >> details;
    result.endStructure();
    if (!authorized)
        why = QStringLiteral("Only the active local session may set the wake alarm.");
    return authorized;
}

} // namespace korvo::wake
