#pragma once

#include "schedule/SchedEvent.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace korvo {

// A doubly linked chain of events sorted by start, earliest first, that owns
// its events. Events with equal starts keep the order they were inserted in.
// The links live in the events, so an event is in at most one chain and
// finding its neighbour costs nothing.
class CEventChain {
public:
    CEventChain() = default;
    ~CEventChain() { Clear(); }
    CEventChain(const CEventChain&) = delete;
    CEventChain& operator=(const CEventChain&) = delete;

    CSchedEvent* First() const { return head_; }
    CSchedEvent* Last() const { return tail_; }
    static CSchedEvent* Next(const CSchedEvent* event) { return event ? event->next_ : nullptr; }
    std::size_t Size() const { return size_; }
    bool Contains(const CSchedEvent* event) const { return event && event->chain_ == this; }

    // Inserts after the last event whose start is earlier than or equal to
    // the new one's (at the head when there is none). With keepFirst the
    // head stays the head: an earlier event goes second.
    CSchedEvent* Insert(std::unique_ptr<CSchedEvent> event, bool keepFirst = false);
    // Takes an event out of the chain and hands it back; none if it is not
    // in this chain.
    std::unique_ptr<CSchedEvent> Unlink(CSchedEvent* event);
    CSchedEvent* Find(std::int32_t id) const;
    void Clear();

private:
    CSchedEvent* FindInsertionPoint(std::int64_t start) const;

    CSchedEvent* head_ = nullptr;
    CSchedEvent* tail_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace korvo
