/*
 * Passes a notice to the desktop's notification service as a single D-Bus call, escaping the body
 * on the way.
 */
#include "ui/desktop/FreedesktopNotifications.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace korvo {
namespace {

// Servers may read the body as markup: file and station names stay text.
QString EscapeMarkup(QString text)
{
    // The ampersand must go first: done last, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}

} // namespace

CFreedesktopNotifications::CFreedesktopNotifications(QDBusConnection bus) : bus_(std::move(bus)) {}

void CFreedesktopNotifications::Send(const DesktopNotice& notice)
{
    if (!bus_.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("korvo")}};
    // Order and types must match the Notify signature: 0u replaces no earlier notice, -1 leaves
    // the display time to the server.
    call << QStringLiteral("Korvo") << 0u << QStringLiteral("korvo") << QString::fromStdString(notice.summary)
         << EscapeMarkup(QString::fromStdString(notice.body)) << QStringList() << hints << -1;
    bus_.send(call);
}

} // namespace korvo
