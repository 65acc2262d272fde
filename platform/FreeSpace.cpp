/*
 * Climbs from a path to its nearest existing ancestor and asks statvfs about that one.
 */
#include "platform/FreeSpace.h"

#include <filesystem>
#include <sys/statvfs.h>

namespace korvo {

std::optional<std::uint64_t> FreeBytesFor(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    std::filesystem::path at = std::filesystem::absolute(path);
    std::error_code ec;
    // The root is its own parent, so the last test ends the climb there.
    while (!std::filesystem::exists(at, ec) && at.has_parent_path() && at.parent_path() != at)
        at = at.parent_path();
    struct statvfs info {};
    if (::statvfs(at.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

} // namespace korvo
