/*
 * Sizes the time-shift file: the disk's figures become the room beyond a reserve, and the wanted
 * size is then fitted to that room.
 */
#include "audio/TimeShiftRoom.h"

#include "platform/XdgFolders.h"

#include <algorithm>
#include <filesystem>
#include <sys/statvfs.h>

namespace korvo {

std::uint64_t TimeShiftRoomBytes(std::uint64_t freeBytes, std::uint64_t totalBytes, std::uint64_t bufferBytes)
{
    const std::uint64_t keepFree = std::max(totalBytes / 10, kTimeShiftMinimumFreeBytes);
    const std::uint64_t usable = freeBytes + std::min(bufferBytes, totalBytes);
    // With 15 GB free of 100 GB and no buffer yet, 5 GB remain; the test keeps the unsigned
    // subtraction from wrapping.
    return usable > keepFree ? usable - keepFree : 0;
}

std::uint32_t CappedTimeShiftBytes(std::uint64_t wantedBytes, std::uint64_t roomBytes)
{
    std::uint64_t bytes = std::min({wantedBytes, roomBytes, kTimeShiftLargestBytes});
    // Applied after the cap, so it wins over the room: with no room, wanting 5 MiB gives 1 MiB and
    // wanting 16 KiB gives 16 KiB.
    bytes = std::max(bytes, std::min(wantedBytes, kTimeShiftSmallestBytes));
    return static_cast<std::uint32_t>(bytes / 1024 * 1024);
}

std::optional<std::uint64_t> TimeShiftCacheRoomBytes(std::uint64_t bufferBytes)
{
    // The folder is made when the buffer opens; until then its parent
    // stands for the same disk.
    std::filesystem::path at = GetCacheFolder() + "/korvo";
    std::error_code ec;
    // Comparing with the parent ends the climb at the root, which is its own parent.
    while (!at.empty() && !std::filesystem::exists(at, ec) && at.has_parent_path() && at.parent_path() != at)
        at = at.parent_path();
    struct statvfs disk {};
    if (at.empty() || ::statvfs(at.c_str(), &disk) != 0)
        return std::nullopt;
    const std::uint64_t unit = disk.f_frsize;
    return TimeShiftRoomBytes(disk.f_bavail * unit, disk.f_blocks * unit, bufferBytes);
}

} // namespace korvo
