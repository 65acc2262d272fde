/*
 * Keeps one password as the entire content of a file, with no line ending or framing added. Saving
 * writes a sibling file and renames it over the real one, so a failure on the way leaves the
 * earlier password in place. Loading examines the opened descriptor, not the path, and gives
 * nothing when a check or a read fails.
 */
#include "settings/SecretFile.h"

#include "platform/XdgFolders.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo {
namespace {

bool WriteAll(int fd, const std::string& text)
{
    // write may take fewer bytes than offered: ten bytes accepted as six and then four need two
    // passes. An empty text succeeds without a write.
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::optional<std::string> IcecastPasswordPath()
{
    return GetDataFilePath("Belmarc", "Korvo", "IcecastPassword");
}

bool SaveIcecastPassword(const std::string& password)
{
    const auto path = IcecastPasswordPath();
    if (!path)
        return false;
    const std::string temporary = *path + ".new";
    ::unlink(temporary.c_str());
    // Created 0600 from the start, so the password is never readable by others.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // fsync comes before the rename, so the final name never points at content that has not
    // reached the disk. fchmod restores mode bits the umask may have removed at creation.
    const bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, password) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), path->c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> LoadIcecastPassword()
{
    const auto path = IcecastPasswordPath();
    if (!path)
        return std::nullopt;
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::string password;
    // The mask covers the group and other bits: 0600 & 077 is 0, while 0640 leaves 040 and is
    // refused.
    bool trusted = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) == 0 &&
                   info.st_uid == ::geteuid() && info.st_size < 4096;
    char chunk[512];
    while (trusted) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            trusted = false;
        if (n <= 0)
            break;
        password.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!trusted)
        return std::nullopt;
    return password;
}

bool ForgetIcecastPassword()
{
    const auto path = IcecastPasswordPath();
    // A file that is already gone counts as forgotten, so a second call also succeeds.
    return path && (::unlink(path->c_str()) == 0 || errno == ENOENT);
}

} // namespace korvo
