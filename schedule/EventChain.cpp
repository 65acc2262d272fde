#include "schedule/EventChain.h"

namespace korvo {

CSchedEvent* CEventChain::Insert(std::unique_ptr<CSchedEvent> owned, bool keepFirst)
{
    CSchedEvent* event = owned.release();
    CSchedEvent* after = FindInsertionPoint(event->start);
    if (!after && keepFirst)
        after = head_;

    event->chain_ = this;
    event->prev_ = after;
    event->next_ = after ? after->next_ : head_;
    if (event->next_)
        event->next_->prev_ = event;
    else
        tail_ = event;
    if (after)
        after->next_ = event;
    else
        head_ = event;
    ++size_;
    return event;
}

// The last event whose start is earlier than or equal to `start`, or none.
// Searched from both ends at once, so that events arriving in start order
// or in reverse start order (as a file written either way gives them) are
// placed without walking the chain.
CSchedEvent* CEventChain::FindInsertionPoint(std::int64_t start) const
{
    CSchedEvent* back = tail_;  // moves toward the head while later than start
    CSchedEvent* front = head_; // moves toward the tail while not later than start
    while (back && front) {
        if (back->start <= start)
            return back;
        if (front->start > start)
            return front->prev_;
        back = back->prev_;
        front = front->next_;
    }
    return nullptr;
}

std::unique_ptr<CSchedEvent> CEventChain::Unlink(CSchedEvent* event)
{
    if (!Contains(event))
        return nullptr;
    if (event->prev_)
        event->prev_->next_ = event->next_;
    else
        head_ = event->next_;
    if (event->next_)
        event->next_->prev_ = event->prev_;
    else
        tail_ = event->prev_;
    event->chain_ = nullptr;
    event->next_ = event->prev_ = nullptr;
    --size_;
    return std::unique_ptr<CSchedEvent>(event);
}

CSchedEvent* CEventChain::Find(std::int32_t id) const
{
    for (CSchedEvent* e = head_; e; e = e->next_) {
        if (e->GetId() == id)
            return e;
    }
    return nullptr;
}

void CEventChain::Clear()
{
    while (head_)
        Unlink(head_).reset();
}

} // namespace korvo
