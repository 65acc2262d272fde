#pragma once

#include <cstdint>
#include <optional>

namespace korvo {

// The time-shift buffer lives in a file on the cache disk. It never takes
// the disk's last free space: it leaves at least 10 % of the disk or 2 GB
// free, whichever is more, and it is never larger than the 32-bit byte size
// the engine keeps.
inline constexpr std::uint64_t kTimeShiftMinimumFreeBytes = 2'000'000'000;
inline constexpr std::uint64_t kTimeShiftLargestBytes = 0xFFFFFC00u; // whole units of 1024 bytes
// Even a disk with no room to spare keeps this much buffer (about six
// seconds at the best quality), so time shift still works in a small way.
inline constexpr std::uint64_t kTimeShiftSmallestBytes = 1024 * 1024;

// The bytes a buffer may take on a disk with `freeBytes` of `totalBytes`
// free, counting `bufferBytes` the buffer's own file takes there already.
std::uint64_t TimeShiftRoomBytes(std::uint64_t freeBytes, std::uint64_t totalBytes,
                                 std::uint64_t bufferBytes = 0);

// The buffer the engine keeps for `wantedBytes`: at most the room and the
// largest size, at least the smallest (or what was wanted, when less).
std::uint32_t CappedTimeShiftBytes(std::uint64_t wantedBytes, std::uint64_t roomBytes);

// The room on the disk of the time-shift cache folder
// ($XDG_CACHE_HOME/korvo) now; none when it cannot be learned.
std::optional<std::uint64_t> TimeShiftCacheRoomBytes(std::uint64_t bufferBytes = 0);

} // namespace korvo
