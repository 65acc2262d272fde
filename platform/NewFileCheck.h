#pragma once

#include <string>

namespace korvo {

// Why a file cannot be created (or replaced) at `path`, in words for the
// user: a file name longer than the folder allows, a folder that is missing,
// is no folder or is not writable, a folder in the file's place, a file that
// is not writable. Empty when none of that stands in the way.
std::string WhyFileCannotBeCreated(const std::string& path);

} // namespace korvo
