/*
 * Replaces a file's content in one step, by way of a temporary file that is renamed over it.
 * WriteFileAtomically resolves the target, creates the temporary beside it, copies the old
 * permissions, writes, syncs, closes and renames, then syncs the folder. CopyFileAtomically reads
 * its whole source into memory first and goes the same way. A process-wide atomic counter records
 * the sync calls made for files and folders.
 */
#include "settings/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo {

namespace {

std::atomic<std::uint64_t> g_syncs{0};

int CountedSync(int fd)
{
    g_syncs.fetch_add(1, std::memory_order_relaxed);
    return ::fsync(fd);
}

// Writes through a symbolic link rather than replacing the link itself.
std::string ResolveTarget(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // With a null buffer realpath allocates the result, which is why it is freed here.
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string resolved(real);
            std::free(real);
            return resolved;
        }
    }
    return path;
}

// "a.ini" gives ".", "/a.ini" gives "/" and "/etc/a.ini" gives "/etc".
std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates a new, empty file beside `target` that nobody else uses; -1 when
// the folder does not take one.
int CreateTempBeside(const std::string& target, std::string& tempPath)
{
    // The temporary shares the target's folder because rename cannot move a file across file
    // systems.
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const unsigned long tag = static_cast<unsigned long>(now.tv_nsec) ^ (++counter * 2654435761u) ^
                                  static_cast<unsigned long>(::getpid());
        tempPath = folder + "." + name + "." + std::to_string(tag % 1000000000ul) + ".tmp";
        // O_EXCL makes open fail with EEXIST when the name is taken, and only that error leads to
        // another attempt with a new tag.
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool WriteAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A write may take only part of the content, so the loop goes on with the rest; a result
        // of zero counts as failure, which keeps it from spinning.
        if (n <= 0)
            return false;
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes the rename itself durable; a failure here no longer matters to the
// content, which is complete in either name.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        CountedSync(fd);
        ::close(fd);
    }
}

bool ReadAll(const std::string& path, std::string& content)
{
    // O_NONBLOCK keeps the open from waiting on a named pipe without a writer; the regular-file
    // check below then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[16384];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

} // namespace

std::uint64_t AtomicFileSyncCount()
{
    return g_syncs.load(std::memory_order_relaxed);
}

bool CopyFileAtomically(const std::string& from, const std::string& to)
{
    std::string content;
    return ReadAll(from, content) && WriteFileAtomically(to, content);
}

bool WriteFileAtomically(const std::string& path, std::string_view content)
{
    if (path.empty())
        return false;
    const std::string target = ResolveTarget(path);
    std::string tempPath;
    const int fd = CreateTempBeside(target, tempPath);
    if (fd < 0)
        return false;

    struct stat old {};
    bool ok = true;
    // The mode passed to open is reduced by the umask, so an existing file's permission bits are
    // set explicitly.
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    // The content must reach the disk before the rename, or a crash could leave the new name on
    // incomplete data.
    ok = ok && WriteAll(fd, content) && CountedSync(fd) == 0;
    // Close comes first in the expression so that the descriptor is released even when an earlier
    // step failed.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(tempPath.c_str());
        return false;
    }
    SyncFolder(FolderOf(target));
    return true;
}

} // namespace korvo
