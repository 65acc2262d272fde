#include "schedule/EventChain.h"

namespace korvo {

CSchedEvent* CEventChain::Insert(std::unique_ptr<CSchedEvent> owned, bool keepFirst)
{
    CSchedEvent* event = owned.release();
    // Walking back from the tail finds the same place as walking forward
    // from the head, and costs nothing when events come in start order.
    CSchedEvent* after = tail_;
    while (after && after->start > event->start)
        after = after->prev_;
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

}  // namespace korvo
