#include "settings/IniFile.h"

#include "settings/AtomicFile.h"
#include "settings/IniNumbers.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace korvo {

namespace {

// Buffered byte reader over a file descriptor with one byte of look-ahead.
class ByteReader {
public:
    explicit ByteReader(int fd) : fd_(fd) {}

    static constexpr int kEnd = -1;

    int Get()
    {
        const int c = Peek();
        if (c != kEnd)
            ++pos_;
        return c;
    }

    int Peek()
    {
        if (pos_ == len_ && !Fill())
            return kEnd;
        return static_cast<unsigned char>(buffer_[pos_]);
    }

    bool Failed() const { return failed_; }

private:
    bool Fill()
    {
        if (done_)
            return false;
        ssize_t n;
        do
            n = ::read(fd_, buffer_, sizeof buffer_);
        while (n < 0 && errno == EINTR);
        if (n <= 0) {
            done_ = true;
            failed_ = n < 0;
            return false;
        }
        pos_ = 0;
        len_ = static_cast<std::size_t>(n);
        return true;
    }

    int fd_;
    char buffer_[16384];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool done_ = false;
    bool failed_ = false;
};

// Reads one line into `line` starting with `first`: up to the line feed (or
// CR LF, which counts as one line end). The line end is consumed. Returns
// false for a line longer than kMaxLineLength: its remainder is skipped up to
// the line end and `line` holds only its beginning.
bool ReadLine(ByteReader& in, int first, std::string& line)
{
    line.clear();
    bool fits = true;
    for (int c = first; c != ByteReader::kEnd; c = in.Get()) {
        if (c == '\n')
            break;
        if (c == '\r' && in.Peek() == '\n') {
            in.Get();
            break;
        }
        if (line.size() < CIniFile::kMaxLineLength)
            line.push_back(static_cast<char>(c));
        else
            fits = false;
    }
    return fits;
}

std::string TrimRight(std::string_view s)
{
    std::size_t end = s.size();
    while (end > 0 && IsIniSpace(s[end - 1]))
        --end;
    return std::string(s.substr(0, end));
}

std::string Trim(std::string_view s)
{
    std::size_t start = 0;
    while (start < s.size() && IsIniSpace(s[start]))
        ++start;
    return TrimRight(s.substr(start));
}

// Opens an existing regular file for reading. A folder, a pipe or a device
// counts as "cannot be opened", like a missing file; O_NONBLOCK keeps a FIFO
// from blocking the open.
int OpenForReading(const std::string& path)
{
    if (path.empty())
        return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

HResult CIniFile::Load(const std::string& path)
{
    if (!entries_.empty())
        Clear();
    path_ = path;
    droppedLines_ = 0;
    keepOriginal_ = false;
    const int fd = OpenForReading(path);
    if (fd < 0) {
        SetDefaults();
        return Save();
    }
    const HResult result = ReadEntries(fd);
    ::close(fd);
    keepOriginal_ = Failed(result);
    return result;
}

// A line the store cannot take (no colon, or too long to be whole) is
// dropped and the rest of the file still read; the load then fails, and the
// next Save keeps the file as it was beside the new one (see Save).
HResult CIniFile::ReadEntries(int fd)
{
    ByteReader in(fd);
    std::string line;
    for (;;) {
        int c = in.Get();
        while (c != ByteReader::kEnd && IsIniSpace(static_cast<char>(c)))
            c = in.Get();
        if (c == ByteReader::kEnd)
            break;
        const bool whole = ReadLine(in, c, line);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t colon = line.find(':');
        if (!whole || colon == std::string::npos) {
            ++droppedLines_;
            continue;
        }
        const std::string_view text(line);
        entries_.push_front({TrimRight(text.substr(0, colon)), Trim(text.substr(colon + 1))});
    }
    return in.Failed() || droppedLines_ > 0 ? E_FAIL : S_OK;
}

void CIniFile::Clear()
{
    entries_.clear();
}

HResult CIniFile::Save()
{
    std::size_t size = 0;
    for (const IniEntry& e : entries_)
        size += e.key.size() + e.value.size() + 4;
    std::string content;
    content.reserve(size);
    for (const IniEntry& e : entries_) {
        content += e.key;
        content += ": ";
        content += e.value;
        content += "\r\n";
    }
    if (path_.empty() || !KeepOriginal() || !WriteFileAtomically(path_, content))
        return E_FAIL;
    return S_OK;
}

std::string CIniFile::BackupPath(const std::string& path)
{
    return path + ".bad";
}

// After a failed load the store lacks what it could not read; the file as
// the user left it goes to "<file>.bad" before it is replaced. Without that
// copy nothing is replaced.
bool CIniFile::KeepOriginal()
{
    if (!keepOriginal_)
        return true;
    if (!CopyFileAtomically(path_, BackupPath(path_)))
        return false;
    keepOriginal_ = false;
    return true;
}

void CIniFile::Add(const std::string& key, const std::string& value)
{
    entries_.push_front({key, value});
}

bool CIniFile::Remove(const std::string& key, bool all)
{
    if (!all) {
        auto it =
            std::find_if(entries_.begin(), entries_.end(), [&](const IniEntry& e) { return e.key == key; });
        if (it == entries_.end())
            return false;
        entries_.erase(it);
        return true;
    }
    const auto removed = std::erase_if(entries_, [&](const IniEntry& e) { return e.key == key; });
    return removed > 0;
}

void CIniFile::SetDouble(const std::string& key, double value)
{
    SetString(key, FormatIniDouble(value));
}

void CIniFile::SetInt(const std::string& key, int value)
{
    SetString(key, FormatIniInt(value));
}

void CIniFile::SetString(const std::string& key, const std::string& value)
{
    if (IniEntry* e = Find(key))
        e->value = value;
    else
        Add(key, value);
}

std::string CIniFile::GetString(const std::string& key) const
{
    const IniEntry* e = Find(key);
    return e ? e->value : std::string();
}

std::int32_t CIniFile::GetInt(const std::string& key) const
{
    const IniEntry* e = Find(key);
    return e ? ParseIniInt(e->value) : 0;
}

double CIniFile::GetDouble(const std::string& key) const
{
    const IniEntry* e = Find(key);
    return e ? ParseIniDouble(e->value) : 0.0;
}

void CIniFile::SetDefaults() {}

bool CIniFile::Enumerate(const std::string& key, CIniVisitor& visitor) const
{
    for (const IniEntry& e : entries_) {
        if ((key.empty() || e.key == key) && !visitor.Visit(e.key, e.value))
            return false;
    }
    return true;
}

const IniEntry* CIniFile::Find(const std::string& key) const
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const IniEntry& e) { return e.key == key; });
    return it == entries_.end() ? nullptr : &*it;
}

IniEntry* CIniFile::Find(const std::string& key)
{
    return const_cast<IniEntry*>(std::as_const(*this).Find(key));
}

} // namespace korvo
