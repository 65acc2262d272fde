/*
 * Turns logind's sleep signal into Suspending and Resumed, and takes or drops a sleep inhibitor on
 * request. The descriptor in inhibitor_ is the whole state: while it is valid, sleep is delayed.
 */
#include "ui/main/LogindPowerMonitor.h"

#include <QDBusMessage>
#include <QDBusReply>

namespace korvo {
namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

CLogindPowerMonitor::CLogindPowerMonitor(QDBusConnection bus, QObject* parent)
    : PowerMonitor(parent), bus_(std::move(bus))
{
    if (bus_.isConnected())
        bus_.connect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
                     SLOT(OnPrepareForSleep(bool)));
}

CLogindPowerMonitor::~CLogindPowerMonitor() = default;

void CLogindPowerMonitor::SetSleepDelayed(bool delayed)
{
    if (!delayed) {
        inhibitor_ = QDBusUnixFileDescriptor(); // closing our copy releases the inhibitor
        return;
    }
    // An inhibitor already held is kept, so repeated requests do not ask logind again.
    if (inhibitor_.isValid() || !bus_.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Korvo")
         << QStringLiteral("Finishing a radio recording") << QStringLiteral("delay");
    // Blocks the calling thread for at most two seconds. After an error or a timeout inhibitor_
    // stays invalid, and the next request tries again.
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus_.call(call, QDBus::Block, 2000);
    if (reply.isValid())
        inhibitor_ = reply.value();
}

void CLogindPowerMonitor::OnPrepareForSleep(bool sleeping)
{
    // The signal carries true before sleep and false after waking.
    if (sleeping)
        emit Suspending();
    else
        emit Resumed();
}

} // namespace korvo
