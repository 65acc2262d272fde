/*
 * Decides, without widgets, how a save request's filters and paths are treated. One group of
 * functions turns a filter into an extension or a list label; the other checks a chosen path
 * against the file system and words the refusal.
 */
#include "ui/panels/SaveFileRules.h"

#include "platform/PathStatus.h"

#include <filesystem>

namespace korvo {

std::string FilterExtension(const FileFilter& filter)
{
    const std::string& pattern = filter.pattern;
    // At least one character must follow "*.", so "*.wma" goes on while "*." gives an empty
    // result.
    if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0)
        return {};
    std::string extension = pattern.substr(2);
    // "*.wav;*.mp3" leaves "wav;*.mp3" here and is turned down, as is the "*" left from "*.*".
    if (extension.find_first_of("*?;[ ") != std::string::npos)
        return {};
    return extension;
}

std::string SuffixForFilter(const SaveFileRequest& request, int filterIndex)
{
    // An index outside the list, such as -1, falls through to the default extension.
    if (filterIndex >= 0 && filterIndex < static_cast<int>(request.filters.size())) {
        std::string own = FilterExtension(request.filters[filterIndex]);
        if (!own.empty())
            return own;
    }
    return request.defaultExtension;
}

std::string NameFilterText(const FileFilter& filter)
{
    const std::string pattern = filter.pattern == "*.*" ? "*" : filter.pattern;
    return filter.name + " (" + pattern + ")";
}

SaveFileProblem CheckSaveFile(const SaveFileRequest& request, const std::string& path)
{
    const std::filesystem::path file(path);
    const PathStatus fileStatus = GetFileStatus(path);
    if (fileStatus == kPathWrongKind)
        return SaveFileProblem::IsFolder;
    // A bare name like "show.wma" has no parent path, so the current folder is checked.
    const std::string folder = file.parent_path().empty() ? std::string(".") : file.parent_path().string();
    const PathStatus folderStatus = GetFolderStatus(folder);
    // A read-only folder does exist, so it passes here and is left to the ReadOnly check below.
    if (request.folderMustExist && folderStatus != kPathWritable && folderStatus != kPathReadOnly)
        return SaveFileProblem::FolderMissing;
    if (request.refuseReadOnly && (fileStatus == kPathReadOnly || folderStatus == kPathReadOnly))
        return SaveFileProblem::ReadOnly;
    return SaveFileProblem::None;
}

std::string SaveFileProblemText(SaveFileProblem problem, const std::string& path)
{
    switch (problem) {
    case SaveFileProblem::FolderMissing:
        return path + "\nThe folder does not exist.\nCheck the folder name and try again.";
    case SaveFileProblem::ReadOnly:
        return path + "\nThis file cannot be written.\nTry again with a different file name or folder.";
    case SaveFileProblem::IsFolder:
        return path + "\nThis is a folder.\nChoose a file name.";
    case SaveFileProblem::None:
        break;
    }
    return {};
}

} // namespace korvo
