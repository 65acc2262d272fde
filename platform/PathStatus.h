#pragma once

#include <string>

namespace korvo {

// What is at a path. "Read-only" means not writable by this process.
enum PathStatus : int {
    kPathMissing = 0,   // nothing there, or unreadable attributes
    kPathWritable = 1,  // folder / file that we may write
    kPathWrongKind = 2, // folder: not a folder; file: a folder
    kPathReadOnly = 3,  // folder / file that we may not write
};

PathStatus GetFolderStatus(const std::string& path);
PathStatus GetFileStatus(const std::string& path);

} // namespace korvo
