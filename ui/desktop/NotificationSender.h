#pragma once

#include <string>

namespace korvo {

// One message for the desktop's notification pop-ups.
struct DesktopNotice {
    std::string summary;
    std::string body;
    bool operator==(const DesktopNotice&) const = default;
};

// Where desktop notices go: the desktop's notification service in the
// program, a recorder in tests.
class NotificationSender {
public:
    virtual ~NotificationSender() = default;
    virtual void Send(const DesktopNotice& notice) = 0;
};

} // namespace korvo
