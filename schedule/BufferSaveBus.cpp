/*
 * Serves the time-shift save over D-Bus and also calls it as a client. On the service side,
 * Register claims the bus name and the object path, handleMessage queues matching calls to the
 * service object's thread, and Answer checks the arguments, asks the saver and builds the reply or
 * error. On the client side, two functions share one blocking helper that unpacks the reply. Both
 * sides and the introspection text must agree on argument order and types.
 */
#include "schedule/BufferSaveBus.h"

#include "schedule/BufferSaver.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMetaObject>

namespace korvo {
namespace {

constexpr int kCallTimeoutMs = 10000;

QDBusMessage Refuse(const QDBusMessage& call, const char* error, const std::string& text)
{
    return call.createErrorReply(QString::fromLatin1(error), QString::fromStdString(text));
}

} // namespace

CBufferSaveService::CBufferSaveService(CBufferSaver& saver, QDBusConnection connection)
    : saver_(saver), connection_(std::move(connection))
{
}

CBufferSaveService::~CBufferSaveService()
{
    // The flag is set only once both the name and the path are held; a Register that fails halfway
    // gives the name back itself, so nothing is left to undo here.
    if (!registered_)
        return;
    connection_.unregisterObject(QString::fromLatin1(bus::kPath));
    connection_.unregisterService(QString::fromLatin1(bus::kService));
}

bool CBufferSaveService::Register(std::string* error)
{
    if (!connection_.isConnected()) {
        *error = "there is no session bus";
        return false;
    }
    if (!connection_.registerService(QString::fromLatin1(bus::kService))) {
        *error = std::string("another program holds ") + bus::kService + " on the session bus";
        return false;
    }
    if (!connection_.registerVirtualObject(QString::fromLatin1(bus::kPath), this)) {
        connection_.unregisterService(QString::fromLatin1(bus::kService));
        *error = std::string("cannot serve ") + bus::kPath + " on the session bus";
        return false;
    }
    registered_ = true;
    return true;
}

QString CBufferSaveService::introspect(const QString&) const
{
    return QStringLiteral(
        "<interface name=\"org.korvo.TimeShift1\">"
        "<method name=\"Save\"><arg name=\"seconds\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"keepRecording\" type=\"b\" direction=\"in\"/>"
        "<arg name=\"path\" type=\"s\" direction=\"out\"/>"
        "<arg name=\"seconds\" type=\"i\" direction=\"out\"/>"
        "<arg name=\"shortened\" type=\"b\" direction=\"out\"/>"
        "<arg name=\"message\" type=\"s\" direction=\"out\"/></method>"
        "<method name=\"Stop\"><arg name=\"message\" type=\"s\" direction=\"out\"/></method>"
        "</interface>");
}

// Calls may arrive on the bus's own thread; the saver is answered on the
// thread it lives on, and the reply goes out from there.
bool CBufferSaveService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // False leaves the message to Qt, which also covers introspection requests. The comparison is
    // exact, so a call that names no interface is not taken either.
    if (message.type() != QDBusMessage::MethodCallMessage ||
        message.interface() != QLatin1String(bus::kInterface))
        return false;
    // The lambda holds copies because both references may end when this function returns. With
    // this object as context, calls still queued when it is destroyed are dropped.
    QMetaObject::invokeMethod(
        this, [this, message, connection]() mutable { connection.send(Answer(message)); },
        Qt::QueuedConnection);
    // True tells Qt that the reply comes from here, so Answer has to return a reply or an error on
    // every path.
    return true;
}

QDBusMessage CBufferSaveService::Answer(const QDBusMessage& call)
{
    const QList<QVariant> args = call.arguments();
    if (call.member() == QLatin1String(bus::kStop)) {
        if (!args.isEmpty())
            return Refuse(call, bus::kErrorInvalid, "Stop takes no arguments");
        if (!saver_.IsKeepRecording())
            return Refuse(call, bus::kErrorFailed, "No save is recording on.");
        saver_.StopKeepRecording();
        return call.createReply(QStringLiteral("Recording on ends with the audio stored by now."));
    }
    if (call.member() != QLatin1String(bus::kSave))
        return Refuse(call, bus::kErrorInvalid, "unknown method " + call.member().toStdString());
    // The count is tested first, which keeps args[0] and args[1] in range. Types must match
    // exactly: an int64 or uint32 for seconds is refused, not converted.
    if (args.size() != 2 || args[0].userType() != QMetaType::Int || args[1].userType() != QMetaType::Bool)
        return Refuse(call, bus::kErrorInvalid, "Save takes (int32 seconds, boolean keepRecording)");
    const std::int64_t seconds = args[0].toInt();
    // 0 passes and means the whole buffer; 86400 is the last value accepted, while -1 and 86401
    // are refused.
    if (seconds < 0 || seconds > bus::kMaxSaveSeconds)
        return Refuse(call, bus::kErrorInvalid,
                      "seconds must be 1 to " + std::to_string(bus::kMaxSaveSeconds) +
                          ", or 0 for all the buffer holds");
    BufferSaveRequest request;
    request.seconds = seconds;
    request.keepRecording = args[1].toBool();
    const BufferSaveStart started = saver_.Save(request);
    if (!started.started)
        return Refuse(call, bus::kErrorFailed, started.message);
    // The casts keep the reply's signature at s, i, b, s; an uncast int64 would go out as type x.
    // The client reads these values by position.
    return call.createReply({QString::fromStdString(started.path), static_cast<int>(started.seconds),
                             started.shortened, QString::fromStdString(started.message)});
}

namespace {

BufferSaveCall Call(QDBusConnection connection, const char* method, const QList<QVariant>& args)
{
    BufferSaveCall result;
    if (!connection.isConnected()) {
        result.error = "org.freedesktop.DBus.Error.NoServer";
        result.message = "there is no session bus";
        return result;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(bus::kService), QString::fromLatin1(bus::kPath),
                                       QString::fromLatin1(bus::kInterface), QString::fromLatin1(method));
    call.setArguments(args);
    // Blocks the calling thread. A time-out comes back as an error message, so the type check
    // below handles it like a refusal.
    const QDBusMessage reply = connection.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        result.error = reply.errorName().toStdString();
        result.message = reply.errorMessage().toStdString();
        return result;
    }
    const QList<QVariant> out = reply.arguments();
    result.ok = true;
    // The number of values tells the replies apart: four come from Save, one from Stop.
    if (out.size() == 4) {
        result.path = out[0].toString().toStdString();
        result.seconds = out[1].toInt();
        result.shortened = out[2].toBool();
        result.message = out[3].toString().toStdString();
    } else if (out.size() == 1) {
        result.message = out[0].toString().toStdString();
    }
    return result;
}

} // namespace

BufferSaveCall CallBufferSave(std::int64_t seconds, bool keepRecording, QDBusConnection connection)
{
    // The variant must hold an int, since the service compares the argument's type exactly.
    return Call(std::move(connection), bus::kSave,
                {QVariant(static_cast<int>(seconds)), QVariant(keepRecording)});
}

BufferSaveCall CallBufferSaveStop(QDBusConnection connection)
{
    return Call(std::move(connection), bus::kStop, {});
}

} // namespace korvo
