/*
 * Keeps a ring of bytes in one file using positional reads and writes. Open creates the file but
 * leaves the capacity at zero, so Reset must set a size before Write accepts data. Write advances
 * a running byte count whose remainder by the capacity is the file offset, and Read maps absolute
 * positions the same way. Failures return false with a text in the caller's error string.
 */
#include "circbuf/CircBufStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo::circbuf {

namespace {

std::string ErrnoText(const std::string& what, int err)
{
    return what + ": " + std::strerror(err);
}

// Creates every missing folder of path (mode 0700 for new ones).
bool MakeFolders(const std::string& path, std::string* error)
{
    // Tries each prefix that ends before a slash, then the whole path: "/a/b" gives "/a", then
    // "/a/b".
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/')
            continue;
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = ErrnoText("Cannot create folder '" + part + "'", errno);
            return false;
        }
    }
    // EEXIST above also covers a plain file of that name, so the final path is checked to be a
    // folder.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = "'" + path + "' is not a folder";
        return false;
    }
    return true;
}

int OpenUnnamed(const std::string& folder, int* err)
{
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    // Filesystems without O_TMPFILE: create a named file and unlink it at once.
    std::string name = folder + "/timeshift-XXXXXX";
    // mkostemp fills in the X characters in place, so name holds the real path for the unlink.
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        *err = errno;
        return -1;
    }
    ::unlink(name.c_str());
    return fd;
}

} // namespace

CircBufStore::~CircBufStore()
{
    Close();
}

bool CircBufStore::Open(const std::string& folder, std::string* error)
{
    // Releases a file from an earlier Open, so a failed Open leaves the store closed.
    Close();
    if (!MakeFolders(folder, error))
        return false;
    int err = 0;
    fd_ = OpenUnnamed(folder, &err);
    if (fd_ < 0) {
        *error = ErrnoText("Cannot create the time-shift file in '" + folder + "'", err);
        return false;
    }
    capacity_ = 0;
    written_ = 0;
    return true;
}

void CircBufStore::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    capacity_ = 0;
    written_ = 0;
}

bool CircBufStore::Reset(uint64_t capacity, std::string* error)
{
    capacity_ = capacity;
    written_ = 0;
    // Without an open file only the counters change, and the call succeeds.
    if (fd_ >= 0 && ::ftruncate(fd_, 0) != 0) {
        *error = ErrnoText("Cannot empty the time-shift file", errno);
        return false;
    }
    return true;
}

bool CircBufStore::Write(const uint8_t* data, size_t n, std::string* error)
{
    if (fd_ < 0 || capacity_ == 0) {
        *error = "The time-shift file is not open";
        return false;
    }
    // Only the last `capacity_` bytes of an oversized write can survive.
    if (n > capacity_) {
        // Skipped bytes still count as written: with capacity 100, written_ 30 and n 250, it
        // becomes 180, then 280 after the last 100 bytes.
        written_ += n - capacity_;
        data += n - capacity_;
        n = capacity_;
    }
    while (n > 0) {
        const uint64_t at = written_ % capacity_;
        // Stops at the end of the ring: with capacity 100, written_ 250 and n 80, 50 bytes go to
        // offset 50, then 30 to offset 0.
        const size_t part = static_cast<size_t>(std::min<uint64_t>(n, capacity_ - at));
        const ssize_t done = ::pwrite(fd_, data, part, static_cast<off_t>(at));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            // A zero-byte write sets no errno, so it is reported as a full disk.
            const int err = done < 0 ? errno : ENOSPC;
            noSpace_ = err == ENOSPC || err == EDQUOT;
            *error = ErrnoText("Cannot write the time-shift file", err);
            return false;
        }
        data += done;
        n -= static_cast<size_t>(done);
        written_ += static_cast<uint64_t>(done);
    }
    return true;
}

bool CircBufStore::Read(uint64_t pos, uint8_t* out, size_t n, std::string* error) const
{
    // After Open without Reset both bounds are 0, so no non-empty read reaches the modulo by a
    // zero capacity.
    if (fd_ < 0 || pos < Oldest() || pos + n > Newest()) {
        *error = "Read outside the stored audio";
        return false;
    }
    while (n > 0) {
        const uint64_t at = pos % capacity_;
        const size_t part = static_cast<size_t>(std::min<uint64_t>(n, capacity_ - at));
        const ssize_t done = ::pread(fd_, out, part, static_cast<off_t>(at));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            *error = ErrnoText("Cannot read the time-shift file", done < 0 ? errno : EIO);
            return false;
        }
        out += done;
        n -= static_cast<size_t>(done);
        pos += static_cast<uint64_t>(done);
    }
    return true;
}

std::string CacheFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::string(cache) + "/korvo";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : "/tmp";
    }
    return std::string(home) + "/.cache/korvo";
}

} // namespace korvo::circbuf
