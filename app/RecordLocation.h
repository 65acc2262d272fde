#pragma once

#include "app/Prompter.h"

#include <string>
#include <vector>

namespace korvo {

// Where recordings go, as stored in the settings and in scheduled events.
enum RecordLocation : int {
    kRecordToMusicFolder = 0,
    kRecordToDesktop = 1,
    kRecordToDocuments = 2,
    kRecordToChosenFile = 3,
};

// The entry texts of the location list, in value order ("MyMusic Dir",
// "Desktop", "Documents", "Browse..."); the entry index is the value.
const std::vector<std::string>& RecordLocationNames();

// Title of the save dialog of location 3.
inline constexpr char kRecordLocationTitle[] = "Korvo Record Location";

// "wav" for format kind 0, "wma" for 1, "flac" for 2, "opus" for 3, "mp3"
// for 4, empty for any other kind.
std::string DefaultExtension(int formatKind);

// What resolving a location needs from the rest of the program.
struct RecordLocationContext {
    std::string musicFolder;      // the MyMusicDir preference
    int formatKind = 0;           // kind of the engine's current format
    Prompter* prompter = nullptr; // asked for location 3; none: no file
};

// The folder (0-2) or file (3) a location stands for; empty when there is
// none. The music folder is created when missing (one level); a music
// folder that is a file, not writable or not an absolute path gives an
// empty path.
std::string ResolveRecordLocation(int location, const RecordLocationContext& context);

// Why ResolveRecordLocation gives no folder for location 0-2, in words for
// the user ("The music folder /home/me/Radio is not a folder; choose
// another in the preferences."). Empty when the folder is usable.
std::string WhyRecordLocationUnusable(int location, const RecordLocationContext& context);

// The save dialog of a recording file: the filters of each kind and "All",
// the one that fits
// `formatKind` first chosen, its default extension, `path` as the initial
// file name.
SaveFileRequest MakeRecordFileRequest(const std::string& title, const std::string& path, int formatKind);

// Asks for a file to record into. True when one was chosen: `path` then
// holds it (with the default extension when the name had none); otherwise
// `path` is unchanged.
bool BrowseForFile(Prompter& prompter, const std::string& title, std::string& path, int formatKind);

// Asks for a folder. True when one was chosen: `path` then holds it;
// otherwise `path` is unchanged.
bool BrowseForFolder(Prompter& prompter, const std::string& title, std::string& path);

} // namespace korvo
