/*
 * Turns a recording cut off by the program's death into an ordinary entry of the recorded list.
 * The path from the preferences must name a writable file that is not listed yet and that the
 * repair really changed. Only then is an event rebuilt from the file's time, name and measured
 * length, plus the last station in the preferences. The record is complete before the list takes
 * it over.
 */
#include "schedule/RecordingRecovery.h"

#include "audio/CodecFormat.h"
#include "audio/OpenFormats.h"
#include "audio/RecordingLength.h"
#include "audio/RecordingRepair.h"
#include "platform/PathStatus.h"
#include "schedule/InstantRecording.h"
#include "schedule/RecordedList.h"
#include "schedule/SchedEvent.h"
#include "schedule/ScheduleHost.h"
#include "settings/Preferences.h"

#include <cmath>
#include <filesystem>
#include <regex>
#include <sys/stat.h>

namespace korvo {
namespace {

constexpr int kChosenFileLocation = 3;
constexpr const char* kWavDescription = "WAV Format";

bool IsListed(const CRecordedList& recordings, const std::string& path)
{
    for (const CSchedEvent* r = recordings.GetFirstRecord(); r; r = recordings.GetNextRecord(r)) {
        if (r->location == path)
            return true;
    }
    return false;
}

// The last write of the file: where the recording ended.
std::int64_t ModifiedSeconds(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_mtime) : 0;
}

// The format the file was written in, as the record keeps it.
const CodecFormat* FormatOfFile(const std::string& path, IScheduleHost& host)
{
    const CodecFormat* wav = host.FindFormat(kWavDescription);
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension == ".wav")
        return wav;
    // An open format's file: the first setting of its kind (the record keeps
    // a format, the file knows its own bit rate).
    for (const auto& [dotted, kind] :
         {std::pair{".flac", kFormatKindFlac}, std::pair{".opus", kFormatKindOpus},
          std::pair{".mp3", kFormatKindMp3}}) {
        if (extension == dotted)
            return host.FindFormat(FirstOpenFormatOfKind(kind)->description);
    }
    // For an extension not handled above the engine's default stands in, unless that is WAV, which
    // the extension has ruled out; the record then has no format.
    const CodecFormat* fallback = host.GetDefaultFormat();
    return fallback != wav ? fallback : nullptr;
}

} // namespace

std::string RecordingNameFromPath(const std::string& path)
{
    // Anchored at the end, so only the suffix goes: "Jazz_Fri_01_07_18_30_2" gives "Jazz". A stem
    // that is nothing but suffix is kept whole below.
    static const std::regex kStartAndPart("_[A-Z][a-z]{2}_[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]{2}(_[0-9]+)?$");
    const std::string stem = std::filesystem::path(path).stem().string();
    const std::string name = std::regex_replace(stem, kStartAndPart, "");
    return name.empty() ? stem : name;
}

std::optional<RecoveredRecording> RecoverInterruptedRecording(const CPreferences& preferences,
                                                              CRecordedList& recordings, IScheduleHost& host)
{
    const std::string path = preferences.GetRecordDir();
    // Checked before the repair, which may change the file: one already listed is left untouched.
    if (path.empty() || GetFileStatus(path) != kPathWritable || IsListed(recordings, path))
        return std::nullopt;
    if (RepairRecording(path) != RepairResult::Repaired)
        return std::nullopt; // finished normally, or not ours to touch

    RecoveredRecording recovered;
    recovered.path = path;
    // Measured after the repair; an unknown length counts as 0 and the file is still filed.
    recovered.seconds = RecordingSeconds(path).value_or(0);
    const auto seconds = static_cast<std::int64_t>(std::llround(recovered.seconds));

    auto record = std::make_unique<CSchedEvent>(ModifiedSeconds(path) - seconds);
    record->name = RecordingNameFromPath(path);
    record->duration = RoundedMinutes(seconds);
    record->band = preferences.GetLastBand();
    // The band set above selects which last frequency is read.
    int presetIndex = -1;
    preferences.GetLastFreq(record->band, record->frequency, presetIndex);
    record->presetIndex = presetIndex;
    record->format = FormatOfFile(path, host);
    // With this index GetRecordingPath never replaces the location by a folder from the host.
    record->locationIndex = kChosenFileLocation;
    record->location = path;
    recovered.record = recordings.Add(std::move(record));
    return recovered;
}

} // namespace korvo
