#pragma once

#include "notify/Observer.h"
#include "notify/Subject.h"

namespace korvo {

// Attaches an observer to a subject for as long as it lives. A window keeps
// one per subject it watches, declared after whatever its Update touches, so
// a window that dies without an explicit Detach never leaves a dangling
// observer behind. The subject must outlive the attachment.
class CAttachment {
public:
    CAttachment() = default;
    CAttachment(CSubject& subject, CObserver& observer) { Reset(&subject, &observer); }
    ~CAttachment() { Reset(); }
    CAttachment(const CAttachment&) = delete;
    CAttachment& operator=(const CAttachment&) = delete;

    // Detaches from the previous subject (if any), then attaches to the new
    // one; Reset() with no arguments only detaches.
    void Reset(CSubject* subject = nullptr, CObserver* observer = nullptr)
    {
        if (subject_ && observer_)
            subject_->Detach(observer_);
        subject_ = subject;
        observer_ = observer;
        if (subject_ && observer_)
            subject_->Attach(observer_);
    }

    bool IsAttached() const { return subject_ != nullptr && observer_ != nullptr; }

private:
    CSubject* subject_ = nullptr;
    CObserver* observer_ = nullptr;
};

} // namespace korvo
