/*
 * Sends one blocking D-Bus method call and turns its outcome into a bool and a reason. The reason
 * is written only on failure.
 */
#include "wake/RtcWakeHelperClient.h"

#include "wake/WakeHelperNames.h"

#include <QDBusMessage>

namespace korvo::wake {
namespace {

// Room for the bus to start the helper and for polkit to answer it.
constexpr int kTimeoutMs = 30000;

} // namespace

RtcWakeHelperClient::RtcWakeHelperClient(QDBusConnection systemBus) : bus_(std::move(systemBus)) {}

bool RtcWakeHelperClient::SetAlarm(std::int64_t alarm, std::string& why)
{
    if (!bus_.isConnected()) {
        why = "no system bus";
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kHelperService), QString::fromLatin1(kHelperPath),
        QString::fromLatin1(kHelperInterface), QString::fromLatin1(kHelperMethod));
    // The cast fixes the argument as a 64-bit signed integer on the bus.
    call << static_cast<qint64>(alarm);
    // The calling thread waits here for up to 30 seconds. A timeout comes back as an error
    // message, so it takes the same failure path as a refusal.
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    why = "the wake helper did not set the alarm (" + reply.errorName().toStdString() + ": " +
          reply.errorMessage().toStdString() + ")";
    return false;
}

} // namespace korvo::wake
