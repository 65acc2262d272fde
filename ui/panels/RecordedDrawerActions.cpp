/*
 * Carries out the drawer's commands on recordings, using the radio controller for sound, the
 * recorded list for storage and the prompter for questions and errors. Playback is remembered as a
 * record id rather than a pointer, so Play sets the id and Playing() looks the record up afresh
 * each time. Remove and Rename save the list once their changes are made, and Rename undoes its
 * own changes when the file cannot be moved.
 */
#include "ui/panels/RecordedDrawerActions.h"

#include "app/Prompter.h"
#include "app/RadioController.h"
#include "platform/PathStatus.h"
#include "schedule/RecordedList.h"
#include "schedule/SchedEvent.h"
#include "schedule/ScheduleHost.h"
#include "ui/panels/EventDialogRules.h"
#include "ui/panels/ScheduleDrawerRules.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace korvo {
namespace {

// Moves a file without replacing anything at the target.
bool MoveFile(const std::string& from, const std::string& to)
{
    std::error_code error;
    // rename may replace an existing target, so the target is tested first. symlink_status does
    // not follow links, which makes a link whose own target is gone count as existing too.
    if (std::filesystem::exists(std::filesystem::symlink_status(to, error)))
        return false;
    std::filesystem::rename(from, to, error);
    return !error;
}

} // namespace

CRecordedDrawerActions::CRecordedDrawerActions(CRadioController& controller, CRecordedList& records,
                                               IScheduleHost& host, Prompter& prompter, std::string appTitle)
    : controller_(controller), records_(records), host_(host), prompter_(prompter),
      appTitle_(std::move(appTitle))
{
}

bool CRecordedDrawerActions::Play(CSchedEvent* record)
{
    // A null record clears the playing id and fails without a message.
    if (!record) {
        ForgetPlaying();
        return false;
    }
    // Set before PlayFile, so Playing() already answers with this record while that call runs.
    playingId_ = record->GetId();
    if (Failed(controller_.PlayFile(RecordFilePath(*record, host_)))) {
        controller_.EndPlayback();
        prompter_.ShowMessage(kUnableToFindFile, "Error", MessageButtons::Ok, MessageIcon::Exclamation);
        return false;
    }
    return true;
}

void CRecordedDrawerActions::Pause(bool pause)
{
    controller_.Pause(pause);
}

void CRecordedDrawerActions::Stop()
{
    controller_.EndPlayback();
}

CSchedEvent* CRecordedDrawerActions::Playing() const
{
    // Id 0 stands for no playing entry and is not looked up.
    return playingId_ ? records_.FindRecord(playingId_) : nullptr;
}

bool CRecordedDrawerActions::Remove(const std::vector<CSchedEvent*>& records)
{
    if (records.empty())
        return false;
    const MessageAnswer answer = prompter_.ShowMessage(kDeleteFileQuestion, appTitle_,
                                                       MessageButtons::YesNoCancel, MessageIcon::Question);
    if (answer != MessageAnswer::Yes && answer != MessageAnswer::No)
        return false;
    // The playback ends before its record (and perhaps its file) goes.
    CSchedEvent* playing = Playing();
    if (playing && std::find(records.begin(), records.end(), playing) != records.end()) {
        controller_.EndPlayback();
        ForgetPlaying();
    }
    // Looked up by id: each removal tells the observers, who may act on it.
    std::vector<std::int32_t> ids;
    for (const CSchedEvent* record : records)
        ids.push_back(record->GetId());
    // With ids 4 and 7, if an observer drops 7 while 4 is being removed, FindRecord(7) gives null
    // and the loop passes over it.
    for (std::int32_t id : ids) {
        if (CSchedEvent* record = records_.FindRecord(id))
            records_.Remove(record, answer == MessageAnswer::Yes);
    }
    records_.Save();
    return true;
}

bool CRecordedDrawerActions::Rename(CSchedEvent& record, const std::string& newName)
{
    if (newName.empty() || newName == record.name)
        return false;
    // Only the name is in question here; any sane duration passes.
    if (const auto problem = EventEntryProblem(newName, 1)) {
        prompter_.ShowMessage(*problem, "Error", MessageButtons::Ok, MessageIcon::Exclamation);
        return false;
    }
    const std::string oldName = record.name;
    const std::string oldLocation = record.location;
    // Read before the name changes, so it is the path the file has now.
    const std::string oldPath = RecordFilePath(record, host_);
    // Must precede RecordingFileName, which is asked for the file name that goes with the new
    // event name.
    record.name = newName;
    // The file keeps its folder; only its name follows the new event name.
    const std::string newPath =
        (std::filesystem::path(oldPath).parent_path() / record.RecordingFileName(host_)).string();
    // When both paths are equal the move is skipped, because MoveFile would find the file itself
    // at the target and refuse.
    if (newPath != oldPath && !MoveFile(oldPath, newPath)) {
        // The file is still at oldPath, so the record is put back to match it and the list is not
        // saved.
        record.name = oldName;
        record.location = oldLocation;
        record.recordingPath = oldPath;
        prompter_.ShowMessage(kUnableToRename, "Error", MessageButtons::Ok, MessageIcon::Exclamation);
        return false;
    }
    record.location = newPath;
    records_.Save();
    return true;
}

CDropFileList CRecordedDrawerActions::DropFiles(const std::vector<CSchedEvent*>& records)
{
    CDropFileList files;
    for (CSchedEvent* record : records) {
        const std::string path = RecordFilePath(*record, host_);
        // Read-only and missing files are left out silently, so the result can be shorter than the
        // selection, or empty.
        if (GetFileStatus(path) == kPathWritable)
            files.Add(path);
    }
    return files;
}

} // namespace korvo
