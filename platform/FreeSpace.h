#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvo {

// The bytes an unprivileged program may still write on the file system that
// holds `path` (its nearest existing folder when it does not exist yet);
// none when that cannot be learned.
std::optional<std::uint64_t> FreeBytesFor(const std::string& path);

// Below this much free space a folder has no room for a recording: the
// writer would fail within a second or two and leave a file that holds
// nothing or next to nothing.
inline constexpr std::uint64_t kMinimumRecordingRoom = 256 * 1024;

} // namespace korvo
