#pragma once

#include "ui/desktop/NotificationSender.h"

#include <QDBusConnection>

namespace korvo {

// Sends notices to the desktop's notification service
// (org.freedesktop.Notifications) without waiting for its answer: with no
// service on the bus a notice is simply lost.
class CFreedesktopNotifications final : public NotificationSender {
public:
    explicit CFreedesktopNotifications(QDBusConnection bus);
    void Send(const DesktopNotice& notice) override;

private:
    QDBusConnection bus_;
};

} // namespace korvo
