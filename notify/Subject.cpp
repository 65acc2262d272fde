#include "notify/Subject.h"

#include "notify/Notification.h"
#include "notify/Observer.h"

#include <memory>

namespace korvo {

CSubject::~CSubject()
{
    observers_.clear();
}

void CSubject::Attach(CObserver* observer)
{
    observers_.push_back({observer, false});
}

void CSubject::Detach(CObserver* observer)
{
    // During a dispatch, entries are only marked so the walk stays valid;
    // they are removed when the outermost dispatch finishes.
    for (auto it = observers_.begin(); it != observers_.end();) {
        if (it->observer != observer) {
            ++it;
        } else if (dispatchDepth_ > 0) {
            it->detached = true;
            ++it;
        } else {
            it = observers_.erase(it);
        }
    }
}

void CSubject::DetachAll()
{
    if (dispatchDepth_ == 0) {
        observers_.clear();
        return;
    }
    for (auto& entry : observers_)
        entry.detached = true;
}

void CSubject::Notify(CNotification* notification)
{
    std::unique_ptr<CNotification> owned(notification);
    if (!owned)
        return;
    // Observers attached during this dispatch hear only the next one.
    const auto end = observers_.end();
    auto last = observers_.empty() ? end : std::prev(end);
    ++dispatchDepth_;
    for (auto it = observers_.begin(); last != end; ++it) {
        if (!it->detached)
            it->observer->Update(owned.get());
        if (it == last)
            break;
    }
    if (--dispatchDepth_ == 0)
        Purge();
}

void CSubject::Purge()
{
    observers_.remove_if([](const Entry& e) { return e.detached; });
}

} // namespace korvo
