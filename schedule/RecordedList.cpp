/*
 * Keeps the finished recordings in step with the files on disk and with their lines in the store.
 * Both Load and Add settle a record's recording path first and then pass through Insert, which
 * files the record and announces it by id. Remove takes a record out again, and the writing
 * methods replace the stored lines with the current list. Load has to supply a store before
 * anything can be saved; without one, saving does nothing and succeeds.
 */
#include "schedule/RecordedList.h"

#include "notify/Notification.h"
#include "platform/PathStatus.h"
#include "schedule/ScheduleHost.h"
#include "schedule/ValueCollector.h"
#include "settings/UiState.h"

#include <string>
#include <unistd.h>
#include <vector>

namespace korvo {

CRecordedList::CRecordedList(IScheduleHost& host) : host_(host) {}

void CRecordedList::Load(CUiState* store)
{
    store_ = store;
    if (!store_)
        return;
    ValueCollector lines;
    store_->Enumerate(kKey, lines);
    for (const std::string& line : lines.values) {
        auto record = std::make_unique<CSchedEvent>();
        if (!record->ParseLine(line, host_)) {
            store_->KeepOriginalBeforeNextSave(); // the line is gone with the next save
            continue;
        }
        // A record's location is normally its existing file, which is then
        // its recording path; only other records need the path built.
        if (GetFileStatus(record->location) == kPathWritable)
            record->recordingPath = record->location;
        else if (GetFileStatus(record->GetRecordingPath(host_)) != kPathWritable)
            continue;
        Insert(std::move(record));
    }
}

CSchedEvent* CRecordedList::Add(std::unique_ptr<CSchedEvent> record)
{
    if (!record)
        return nullptr;
    record->GetRecordingPath(host_);
    return Insert(std::move(record));
}

CSchedEvent* CRecordedList::Insert(std::unique_ptr<CSchedEvent> record)
{
    // The computed path replaces a folder or bare file name, so a record can be matched to a file
    // by its location alone.
    record->location = record->recordingPath;
    CSchedEvent* added = records_.Insert(std::move(record));
    Notify(new CRecordedNotification(NotifyCode::RecordedAdded, added->GetId()));
    return added;
}

void CRecordedList::Remove(CSchedEvent* record, bool deleteFile)
{
    std::unique_ptr<CSchedEvent> owned = records_.Unlink(record);
    if (!owned)
        return;
    if (deleteFile)
        ::unlink(owned->GetRecordingPath(host_).c_str());
    // The record has left the chain but lives until owned goes out of scope, so receivers of the
    // notification can still look it up by id.
    removing_ = owned.get();
    Notify(new CRecordedNotification(NotifyCode::RecordedRemoved, owned->GetId()));
    removing_ = nullptr;
}

void CRecordedList::WriteEntries()
{
    if (!store_)
        return;
    store_->RemoveAllEntries(kKey);
    for (CSchedEvent* r = records_.First(); r; r = CEventChain::Next(r))
        store_->AddRecordToStore(kKey, r->FormatLine(host_));
}

HResult CRecordedList::Save()
{
    if (!store_)
        return S_OK;
    WriteEntries();
    return store_->Save();
}

CSchedEvent* CRecordedList::FindRecord(std::int32_t id) const
{
    if (removing_ && removing_->GetId() == id)
        return removing_;
    return records_.Find(id);
}

} // namespace korvo
