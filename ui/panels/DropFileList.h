#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace korvo {

// The files a drag out of the recorded list offers. Other programs get them
// as file URLs; Build also lays them out as a classic file-drop block: a
// 20-byte header (list offset 20, drop point 0,0, not client area, narrow
// characters), the zero-terminated paths, and zero bytes that close the list,
// the whole rounded up past the next multiple of 32.
class CDropFileList {
public:
    static constexpr std::size_t kHeaderSize = 20;

    void Add(const std::string& path);
    std::size_t Count() const { return paths_.size(); }
    const std::vector<std::string>& Paths() const { return paths_; }

    // The block's size: header, paths with their terminators and two more
    // zero bytes, then up to the multiple of 32 above (a size that already
    // is one grows by 32).
    std::size_t BlockSize() const;
    // Builds the block (again) and returns it; the list keeps it.
    const std::vector<unsigned char>& Build();
    const std::vector<unsigned char>& Block() const { return block_; }

private:
    std::vector<std::string> paths_;
    std::vector<unsigned char> block_;
};

} // namespace korvo
