#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvo {

// A recording file opened for repair: read through a read-only mapping of
// its bytes, changed in place with Write and Truncate. Empty or
// unmappable files give no bytes (Data() null, Size() 0).
class MappedFile {
public:
    // `writable`: opened for reading and writing (repair); otherwise read only.
    MappedFile(const std::string& fileName, bool writable);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    const std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }

    bool Write(std::size_t offset, const void* bytes, std::size_t count);
    // Cuts the file at `size` (the mapping keeps its old length; read no
    // further than `size` afterwards).
    bool Truncate(std::size_t size);

private:
    int fd_ = -1;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace korvo
