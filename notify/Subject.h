#pragma once

#include <list>

namespace korvo {

class CNotification;
class CObserver;

// Keeps observers in attach order and delivers notifications synchronously
// on the calling (UI) thread. Observers may attach, detach, or raise nested
// notifications from inside Update.
class CSubject {
public:
    CSubject() = default;
    virtual ~CSubject();
    CSubject(const CSubject&) = delete;
    CSubject& operator=(const CSubject&) = delete;

    virtual void Attach(CObserver* observer);
    virtual void Detach(CObserver* observer);
    virtual void DetachAll();
    // Delivers to each observer in order, then destroys the notification.
    // A null notification delivers nothing.
    virtual void Notify(CNotification* notification);

    int ObserverCount() const { return static_cast<int>(observers_.size()); }

private:
    struct Entry {
        CObserver* observer;
        bool detached;
    };
    void Purge();

    std::list<Entry> observers_;
    int dispatchDepth_ = 0;
};

} // namespace korvo
