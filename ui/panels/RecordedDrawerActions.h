#pragma once

#include "ui/panels/DropFileList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvo {

class CRadioController;
class CRecordedList;
class CSchedEvent;
class IScheduleHost;
class Prompter;

inline constexpr char kUnableToFindFile[] = "Unable to find file.";
inline constexpr char kDeleteFileQuestion[] = "Do you wish to delete the file from disk?";
inline constexpr char kUnableToRename[] = "Unable to rename the file.";

// What the recorded drawer's commands do to the recordings and the playback:
// play, pause, stop, remove (with or without the files), rename (the file
// moves with the name) and the files a drag offers.
class CRecordedDrawerActions {
public:
    CRecordedDrawerActions(CRadioController& controller, CRecordedList& records, IScheduleHost& host,
                           Prompter& prompter, std::string appTitle);

    // Plays the record's file; the record becomes the playing entry. False,
    // after "Unable to find file.", when it cannot be played.
    bool Play(CSchedEvent* record);
    void Pause(bool pause);
    void Stop();

    // The record being played, if it is still in the list.
    CSchedEvent* Playing() const;
    void ForgetPlaying() { playingId_ = 0; }

    // One question for all the records: Yes removes them and deletes their
    // files, No removes them and keeps the files, Cancel does nothing
    // (false). A record that is playing is stopped first.
    bool Remove(const std::vector<CSchedEvent*>& records);

    // Gives the record a new name and moves its file to the path that name
    // gives. A move that fails is reported and the record keeps its old name
    // and path (false). An existing file is never overwritten.
    bool Rename(CSchedEvent& record, const std::string& newName);

    // The files of the records that exist and may be written, in order.
    CDropFileList DropFiles(const std::vector<CSchedEvent*>& records);

private:
    CRadioController& controller_;
    CRecordedList& records_;
    IScheduleHost& host_;
    Prompter& prompter_;
    std::string appTitle_;
    std::int32_t playingId_ = 0;
};

} // namespace korvo
