/*
 * Maps a lock name to a file in the runtime folder and holds flock() on it while fd_ stays open;
 * an fd_ of -1 means nothing is held.
 */
#include "platform/NamedMutex.h"

#include "platform/XdgFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace korvo {

NamedMutex::~NamedMutex()
{
    release();
}

std::string NamedMutex::lockPath(const std::string& name)
{
    return GetRuntimeFolder() + "/" + name + ".lock";
}

HResult NamedMutex::acquire(const std::string& name)
{
    if (fd_ >= 0)
        return S_OK;
    const std::string path = lockPath(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return E_FAIL;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Read before close(), which may overwrite errno.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? ERROR_ALREADY_EXISTS : E_FAIL;
    }
    fd_ = fd;
    return S_OK;
}

// The file itself stays: unlinking it could let two processes lock different inodes under one
// name.
void NamedMutex::release()
{
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

} // namespace korvo
