#pragma once

namespace korvo {

class CNotification;

// Receives notifications from the subjects it is attached to. The
// notification is valid only during the call.
class CObserver {
public:
    virtual ~CObserver() = default;
    virtual void Update(CNotification* notification) = 0;
};

} // namespace korvo
