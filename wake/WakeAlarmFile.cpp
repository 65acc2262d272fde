/*
 * Sets the alarm by writing decimal seconds to an existing node, with one open, write and close
 * per value. A new time takes two such rounds, so if the second fails the earlier alarm is already
 * cleared.
 */
#include "wake/WakeAlarmFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace korvo::wake {
namespace {

bool WriteValue(const std::string& path, std::int64_t value, std::string& why)
{
    // O_NOFOLLOW: the node itself is never a link, so a link there is not ours.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        why = path + ": " + std::strerror(errno);
        return false;
    }
    const std::string text = std::to_string(value) + "\n";
    ssize_t written;
    // The node takes a value from a single write, so only an interrupted call is repeated; a
    // partial one is reported as a failure.
    do
        written = ::write(fd, text.data(), text.size());
    while (written < 0 && errno == EINTR);
    // Saved here because close may overwrite errno.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (written != static_cast<ssize_t>(text.size())) {
        why = path + ": " + (written < 0 ? std::strerror(writeError) : "short write");
        return false;
    }
    if (!closed) {
        why = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

bool WriteWakeAlarm(const std::string& path, std::int64_t alarm, std::string& why)
{
    if (alarm != 0 && !WriteValue(path, 0, why))
        return false;
    return WriteValue(path, alarm, why);
}

} // namespace korvo::wake
