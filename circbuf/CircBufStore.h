#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvo::circbuf {

// The stored audio: a ring of `capacity` bytes kept in an unnamed file, so a
// buffer of gigabytes costs disk space, not memory. Positions are absolute
// byte counts since the last Reset; the ring holds [Oldest(), Newest()).
// Not thread-safe: the element serialises every call under its lock.
class CircBufStore {
public:
    CircBufStore() = default;
    ~CircBufStore();
    CircBufStore(const CircBufStore&) = delete;
    CircBufStore& operator=(const CircBufStore&) = delete;

    // Creates the folder when missing and an unnamed file in it (O_TMPFILE, or
    // a file unlinked right after creation), so nothing is left behind even
    // after a crash. On failure `error` says what went wrong.
    bool Open(const std::string& folder, std::string* error);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Empties the ring and gives it a new capacity (bytes, > 0). The file
    // shrinks to nothing; disk space is taken as audio arrives.
    bool Reset(uint64_t capacity, std::string* error);

    // Appends n bytes; the oldest bytes are overwritten once the ring is full.
    bool Write(const uint8_t* data, size_t n, std::string* error);
    // Copies n bytes from absolute position pos; [pos, pos+n) must lie inside
    // [Oldest(), Newest()).
    bool Read(uint64_t pos, uint8_t* out, size_t n, std::string* error) const;

    // The disk was full at the last failed Write.
    bool NoSpaceLeft() const { return noSpace_; }

    uint64_t Capacity() const { return capacity_; }
    uint64_t Newest() const { return written_; }
    uint64_t Oldest() const { return written_ > capacity_ ? written_ - capacity_ : 0; }

private:
    int fd_ = -1;
    uint64_t capacity_ = 0;
    uint64_t written_ = 0;
    bool noSpace_ = false;
};

// The folder for the time-shift file: $XDG_CACHE_HOME/korvo when that is an
// absolute path, else ~/.cache/korvo.
std::string CacheFolder();

} // namespace korvo::circbuf
