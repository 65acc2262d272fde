// Feeds any byte sequence to CIniFile::Load as a settings file. Besides the
// sanitizers' checks: what a load keeps (all of a good file, the readable
// lines of a bad one) must survive a save and a second load with its entries
// intact (in reverse order, as the store keeps them), unless a saved line
// would exceed the reader's line limit; and a save after a failed load must
// leave the file as it was in "<file>.bad".
#include "settings/IniFile.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool FitsOnOneLine(const korvo::CIniFile& ini)
{
    for (const korvo::IniEntry& e : ini.GetEntries())
        if (e.key.size() + 2 + e.value.size() > korvo::CIniFile::kMaxLineLength)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korvo;
    const std::string path = fuzz::ScratchFolder() + "/Load.ini";
    fuzz::WriteBytes(path, data, size);

    CIniFile ini;
    const HResult first = ini.Load(path);
    if (first != S_OK && first != E_FAIL)
        std::abort();
    if (!FitsOnOneLine(ini))
        return 0;

    const std::deque<IniEntry> loaded = ini.GetEntries();
    if (ini.Save() != S_OK)
        std::abort();
    if (first == E_FAIL) {
        std::ifstream in(CIniFile::BackupPath(path), std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (kept != std::string(reinterpret_cast<const char*>(data), size))
            std::abort();
    }
    if (ini.Load(path) != S_OK)
        std::abort();
    const std::deque<IniEntry>& again = ini.GetEntries();
    if (again.size() != loaded.size())
        std::abort();
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        const IniEntry& a = loaded[i];
        const IniEntry& b = again[again.size() - 1 - i];
        if (a.key != b.key || a.value != b.value)
            std::abort();
    }
    return 0;
}
