/*
 * Collects paths and lays them out, on request, as one block of header, paths and closing zeros.
 */
#include "ui/panels/DropFileList.h"

#include <cstdint>
#include <cstring>

namespace korvo {
namespace {

void PutUint32(std::vector<unsigned char>& block, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        block[offset + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

void CDropFileList::Add(const std::string& path)
{
    paths_.push_back(path);
}

std::size_t CDropFileList::BlockSize() const
{
    std::size_t size = kHeaderSize + 2;
    for (const std::string& path : paths_)
        size += path.size() + 1;
    // No paths: 22 bytes become 32. One path of 9 characters: exactly 32, which becomes 64.
    return (size / 32 + 1) * 32;
}

const std::vector<unsigned char>& CDropFileList::Build()
{
    // This zero fill supplies the path terminators, the closing zeros and the other header fields;
    // the code below writes only the list offset and the path characters.
    block_.assign(BlockSize(), 0);
    // Header: offset of the list, drop point x and y, non-client flag, wide flag.
    PutUint32(block_, 0, static_cast<std::uint32_t>(kHeaderSize));
    std::size_t offset = kHeaderSize;
    for (const std::string& path : paths_) {
        std::memcpy(block_.data() + offset, path.data(), path.size());
        offset += path.size() + 1;
    }
    return block_;
}

} // namespace korvo
