#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvo {

// Replaces the file at `path` with `content` so that a reader (or the next
// start after a crash or a full disk) sees either the old file or the new
// one, never a mix: the content goes to a temporary file in the same folder,
// is flushed to disk and then renamed over the old file. A symbolic link is
// followed, so the file it points to is replaced and the link stays. A new
// file gets the usual permissions (0666 less the umask), an existing one
// keeps its own. On failure the old file is untouched, the temporary file is
// removed, and false is returned.
bool WriteFileAtomically(const std::string& path, std::string_view content);

// Copies the regular file at `from` to `to` the same way (a reader of `to`
// sees the old or the new copy); false when `from` cannot be read or `to`
// cannot be written.
bool CopyFileAtomically(const std::string& from, const std::string& to);

// How many times this process has asked the disk to make a replacement
// durable (each replace syncs the file and then its folder): what a
// benchmark counts to see how often settings hit the disk.
std::uint64_t AtomicFileSyncCount();

} // namespace korvo
