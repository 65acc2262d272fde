#pragma once

#include "platform/ResultCodes.h"

#include <cstdint>
#include <deque>
#include <string>

namespace korvo {

// One line of a settings file.
struct IniEntry {
    std::string key;
    std::string value;
};

// Called by CIniFile::Enumerate for each matching entry; false stops the walk.
class CIniVisitor {
public:
    virtual ~CIniVisitor() = default;
    virtual bool Visit(const std::string& key, const std::string& value) = 0;
};

// A settings file of "key: value" lines without sections. Entries are kept
// newest first: reading and Add put each entry at the front, Save writes from
// the front, so a file loaded and saved unchanged comes out reversed, and the
// getters find the last of several lines with the same key. Keys compare
// byte for byte. Derived stores override Clear, Save and SetDefaults; the
// setters reach Add through the virtual operations so an override sees
// every write. The order of the virtual operations is fixed.
class CIniFile {
public:
    CIniFile() = default;
    virtual ~CIniFile() = default; // drops the entries; never saves
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    // Replaces the entries with the file's. A missing file is created with
    // SetDefaults + Save (and the save's result returned). A line without a
    // colon, or longer than kMaxLineLength, is dropped and the rest of the
    // file read; the load then returns E_FAIL, as it does for a read error.
    virtual HResult Load(const std::string& path);
    virtual void Clear();
    // Replaces the remembered file as a whole: the content goes to a
    // temporary file that is flushed and renamed over the old one, so a
    // failed save (E_FAIL) leaves the old file as it was. The first save
    // after a failed load first copies the old file to BackupPath (replacing
    // an older copy); when that copy cannot be made, the save fails.
    virtual HResult Save();
    virtual void Add(const std::string& key, const std::string& value);
    virtual bool Remove(const std::string& key, bool all);
    virtual void SetDouble(const std::string& key, double value);
    virtual void SetInt(const std::string& key, int value);
    virtual void SetString(const std::string& key, const std::string& value);
    virtual std::string GetString(const std::string& key) const;
    virtual std::int32_t GetInt(const std::string& key) const;
    virtual double GetDouble(const std::string& key) const;
    virtual void SetDefaults();
    virtual bool Enumerate(const std::string& key, CIniVisitor& visitor) const;

    // The file last passed to Load.
    const std::string& GetPath() const { return path_; }
    const std::deque<IniEntry>& GetEntries() const { return entries_; }
    bool HasKey(const std::string& key) const { return Find(key) != nullptr; }

    // Lines of the last Load that were dropped (no colon, or too long).
    std::size_t GetDroppedLines() const { return droppedLines_; }
    // A reader of the entries dropped a value it could not take (a damaged
    // event line): as after a failed load, the file as it is goes to
    // BackupPath before the next save replaces it.
    void KeepOriginalBeforeNextSave() { keepOriginal_ = !path_.empty(); }
    // Where the file goes before the first save after a failed load.
    static std::string BackupPath(const std::string& path);

    // Longest line the reader takes; a longer one is dropped whole.
    static constexpr std::size_t kMaxLineLength = 2047;

protected:
    const IniEntry* Find(const std::string& key) const;
    IniEntry* Find(const std::string& key);

private:
    HResult ReadEntries(int fd);
    bool KeepOriginal();

    std::deque<IniEntry> entries_;
    std::string path_;
    std::size_t droppedLines_ = 0;
    bool keepOriginal_ = false; // a failed load: copy the file before a save
};

} // namespace korvo
