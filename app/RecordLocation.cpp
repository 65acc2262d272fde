/*
 * Turns a stored recording location into a path and, when that fails, into a sentence for the
 * user. ResolveRecordLocation checks or creates the music folder, asks the platform for the
 * desktop and documents folders, or goes through BrowseForFile to the prompter. An empty string is
 * the one sign of failure throughout, and WhyRecordLocationUnusable resolves the place again to
 * find the reason. The format kind chooses both the dialog's first filter and the extension added
 * to a bare name, so the two tables must agree on its numbers.
 */
#include "app/RecordLocation.h"

#include "platform/PathStatus.h"
#include "platform/XdgFolders.h"

#include <filesystem>
#include <iterator>
#include <system_error>

namespace korvo {

// Built once and kept for the life of the program, so the returned reference stays valid.
const std::vector<std::string>& RecordLocationNames()
{
    static const std::vector<std::string> names = {"MyMusic Dir", "Desktop", "Documents", "Browse..."};
    return names;
}

std::string DefaultExtension(int formatKind)
{
    switch (formatKind) {
    case 0:
        return "wav";
    case 1:
        return "wma";
    case 2:
        return "flac";
    case 3:
        return "opus";
    case 4:
        return "mp3";
    default:
        return {};
    }
}

namespace {

std::string MusicFolder(const std::string& folder)
{
    // A relative folder would be wherever the program happens to run.
    if (folder.empty() || folder.front() != '/')
        return {};
    switch (GetFolderStatus(folder)) {
    case kPathWritable:
        return folder;
    case kPathMissing: {
        // The error code keeps a failure from throwing. Only the last level is made:
        // "/music/radio" fails when "/music" is missing, and the result is empty.
        std::error_code ec;
        if (folder.empty() || !std::filesystem::create_directory(folder, ec) || ec)
            return {};
        return folder;
    }
    default:
        return {}; // a file, or a folder we may not write
    }
}

// "name" → "name.wav"; a name that has an extension keeps it.
std::string WithDefaultExtension(const std::string& path, const std::string& extension)
{
    // Only the file name is searched for a dot, so "/rec.old/show" still becomes
    // "/rec.old/show.wav". A path that ends in a slash has no file name and stays as it is.
    if (extension.empty())
        return path;
    const std::filesystem::path p(path);
    if (p.filename().empty() || p.filename().string().find('.') != std::string::npos)
        return path;
    return path + "." + extension;
}

} // namespace

std::string ResolveRecordLocation(int location, const RecordLocationContext& context)
{
    switch (location) {
    case kRecordToMusicFolder:
        return MusicFolder(context.musicFolder);
    case kRecordToDesktop:
        return GetDesktopFolder();
    case kRecordToDocuments:
        return GetDocumentsFolder();
    case kRecordToChosenFile: {
        // The dialog starts at the music folder; a chosen file then replaces it. Without a
        // prompter, or when the person cancels, the result is empty.
        std::string path = context.musicFolder;
        if (context.prompter &&
            BrowseForFile(*context.prompter, kRecordLocationTitle, path, context.formatKind))
            return path;
        return {};
    }
    default:
        return {};
    }
}

std::string WhyRecordLocationUnusable(int location, const RecordLocationContext& context)
{
    // Location 3 and unknown numbers are answered first, so the call to ResolveRecordLocation
    // below cannot open a dialog.
    if (location < kRecordToMusicFolder || location > kRecordToDocuments)
        return location == kRecordToChosenFile
                   ? "No file was chosen to record into."
                   : "The recording place " + std::to_string(location) + " is unknown.";
    // This is not a mere check: it creates a missing music folder. A folder still missing further
    // down is therefore one that could not be created.
    if (!ResolveRecordLocation(location, context).empty())
        return {};
    if (location != kRecordToMusicFolder)
        return std::string("There is no ") + (location == kRecordToDesktop ? "desktop" : "documents") +
               " folder to record into.";
    const std::string& folder = context.musicFolder;
    std::string problem;
    // The empty case must come first, as front() needs at least one character.
    if (folder.empty())
        problem = "No music folder is set";
    else if (folder.front() != '/')
        problem = "The music folder " + folder + " is not an absolute path";
    else if (GetFolderStatus(folder) == kPathWrongKind)
        problem = "The music folder " + folder + " is not a folder";
    else if (GetFolderStatus(folder) == kPathMissing)
        problem = "The music folder " + folder + " does not exist and cannot be created";
    else
        problem = "The music folder " + folder + " is not writable";
    return problem + "; choose another in the preferences.";
}

SaveFileRequest MakeRecordFileRequest(const std::string& title, const std::string& path, int formatKind)
{
    SaveFileRequest request;
    request.title = title;
    // The open formats come after the two the dialog always had, "All" last.
    request.filters = {{"Windows Media", "*.wma"},   {"Wave Files", "*.wav"}, {"FLAC Files", "*.flac"},
                       {"Ogg Opus Files", "*.opus"}, {"MP3 Files", "*.mp3"},  {"All", "*.*"}};
    // Another kind has no files of its own: all files are shown.
    static constexpr int kFilterOfKind[] = {1, 0, 2, 3, 4};
    // The table turns a kind into a place in the list above: kind 0 gives 1, "*.wav", while an
    // unknown kind 7 gives 5, "All". A change in the order of the filters needs the same change in
    // the table.
    const bool known = formatKind >= 0 && formatKind < static_cast<int>(std::size(kFilterOfKind));
    request.initialFilter = known ? kFilterOfKind[formatKind] : static_cast<int>(request.filters.size()) - 1;
    request.defaultExtension = DefaultExtension(formatKind);
    request.initialPath = path;
    request.confirmOverwrite = true;
    request.folderMustExist = true;
    request.refuseReadOnly = true;
    return request;
}

bool BrowseForFile(Prompter& prompter, const std::string& title, std::string& path, int formatKind)
{
    const SaveFileRequest request = MakeRecordFileRequest(title, path, formatKind);
    std::optional<std::string> chosen = prompter.SaveFile(request);
    // An empty answer counts as a cancel, so a true result never comes with an empty path;
    // BrowseForFolder does the same.
    if (!chosen || chosen->empty())
        return false;
    path = WithDefaultExtension(*chosen, request.defaultExtension);
    return true;
}

bool BrowseForFolder(Prompter& prompter, const std::string& title, std::string& path)
{
    std::optional<std::string> chosen = prompter.ChooseFolder(title, path);
    if (!chosen || chosen->empty())
        return false;
    path = *chosen;
    return true;
}

} // namespace korvo
