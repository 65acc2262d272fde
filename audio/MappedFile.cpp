/*
 * Opens a regular file, maps its bytes for reading and changes them through the descriptor, since
 * the mapping itself is read-only.
 */
#include "audio/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo {

MappedFile::MappedFile(const std::string& fileName, bool writable)
{
    fd_ = ::open(fileName.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd_ < 0)
        return;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        // Anything but a regular file ends up like a failed open: IsOpen is false, and Write and
        // Truncate refuse.
        fd_ = -1;
        return;
    }
    // mmap refuses a zero length, so an empty file stays open without a mapping.
    if (st.st_size <= 0)
        return;
    void* mapped = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_SHARED, fd_, 0);
    if (mapped == MAP_FAILED)
        return;
    data_ = static_cast<std::uint8_t*>(mapped);
    size_ = static_cast<std::size_t>(st.st_size);
}

MappedFile::~MappedFile()
{
    if (data_)
        ::munmap(data_, size_);
    if (fd_ >= 0)
        ::close(fd_);
}

bool MappedFile::Write(std::size_t offset, const void* bytes, std::size_t count)
{
    // A short write counts as failure.
    return fd_ >= 0 && ::pwrite(fd_, bytes, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
}

bool MappedFile::Truncate(std::size_t size)
{
    return fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
}

} // namespace korvo
