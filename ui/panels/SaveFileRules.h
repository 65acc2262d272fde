#pragma once

#include "app/Prompter.h"

#include <string>

namespace korvo {

// Why a chosen save path cannot be taken.
enum class SaveFileProblem {
    None,
    FolderMissing, // the folder of the file does not exist
    ReadOnly,      // the file, or its folder, is not writable by us
    IsFolder,      // the name is a folder (the dialog opens it instead)
};

// "wma" for "*.wma"; empty for a pattern that names no single extension.
std::string FilterExtension(const FileFilter& filter);

// The extension a name without one gets with filter `filterIndex` chosen:
// the filter's own, else the request's default extension.
std::string SuffixForFilter(const SaveFileRequest& request, int filterIndex);

// The filter as a Qt dialog lists it: "Wave Files (*.wav)"; "*.*" is every
// file ("*") on this system.
std::string NameFilterText(const FileFilter& filter);

// Checks a full path against the request's rules (the overwrite question is
// the dialog's).
SaveFileProblem CheckSaveFile(const SaveFileRequest& request, const std::string& path);

// The message shown for a problem with `path`.
std::string SaveFileProblemText(SaveFileProblem problem, const std::string& path);

} // namespace korvo
