#pragma once

#include "notify/Subject.h"
#include "platform/ResultCodes.h"
#include "schedule/EventChain.h"

#include <cstdint>
#include <memory>

namespace korvo {

class CUiState;
class IScheduleHost;

// The finished recordings, sorted by start, each a CSchedEvent whose
// location is the full path of its file. Stored as RecordedEvent lines of
// Schedule.ini. Announces 4001 (added) and 4002 (removed) with the record's
// id; during a 4002 dispatch FindRecord still finds the removed record.
class CRecordedList : public CSubject {
public:
    static constexpr const char* kKey = "RecordedEvent";

    explicit CRecordedList(IScheduleHost& host);
    ~CRecordedList() override = default;

    // Remembers the store and adds every stored record whose file still
    // exists and is writable; the others are dropped (and their lines go
    // with the next save).
    void Load(CUiState* store);
    // Takes the record, sets its location to its recording path, inserts it
    // after records with an earlier or equal start and sends 4001.
    CSchedEvent* Add(std::unique_ptr<CSchedEvent> record);
    // Unlinks the record, deletes its file if asked (a failure is ignored),
    // sends 4002 and destroys the record. A record not in the list is left alone.
    void Remove(CSchedEvent* record, bool deleteFile);
    // Rewrites the RecordedEvent lines, then saves the store. S_OK without a store.
    HResult Save();
    // Rewrites the RecordedEvent lines without saving the store.
    void WriteEntries();

    CSchedEvent* GetFirstRecord() const { return records_.First(); }
    CSchedEvent* GetNextRecord(const CSchedEvent* record) const { return CEventChain::Next(record); }
    CSchedEvent* FindRecord(std::int32_t id) const;
    std::size_t GetCount() const { return records_.Size(); }

private:
    // Files a record whose recording path is computed: the path becomes its location.
    CSchedEvent* Insert(std::unique_ptr<CSchedEvent> record);

    IScheduleHost& host_;
    CUiState* store_ = nullptr;
    CEventChain records_;
    CSchedEvent* removing_ = nullptr;
};

} // namespace korvo
