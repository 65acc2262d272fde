#pragma once

#include "platform/Band.h"
#include "settings/IniFile.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace korvo {

// One stored station.
struct Preset {
    int frequency = 0; // kHz in every band
    Band band = kBandFM;
    std::string mnemonic;
};

// One named recording format: the name shown to the user and the description
// of the audio format the engine turns into a writer configuration.
struct RecordFormat {
    std::string mnemonic;
    std::string description;
};

// Preferences.ini: the user's preferences, the 16 preset slots and the list
// of recording formats. Setters change memory only; the caller saves. Two
// kinds of getter: plain ones give 0 or an empty text for a missing key;
// self-repairing ones store their default and save the whole file at once
// when the key is missing, so an older file gains the key.
class CPreferences : public CIniFile {
public:
    static constexpr int kPresetCount = 16;
    // The longest preset name kept: sixteen of them always fit on the
    // Presets line the reader takes.
    static constexpr std::size_t kMaxPresetNameLength = 64;

    CPreferences() = default;
    ~CPreferences() override = default; // drops presets and formats; never saves

    // Loads $XDG_CONFIG_HOME/Belmarc/Korvo/Preferences.ini (or
    // ./Preferences.ini when that folder is unusable), taking in the older
    // FM_Presets/AM_Presets lists, then the presets and the format list.
    // A file without a single setting gets the values of a new
    // installation. A stored value that cannot be used (a band or a
    // frequency the receiver does not have, a broadcast port outside
    // 1-65535, a volume above 0) is reset to its default, the file saved at
    // once, and the reset kept for GetResetNotice, so it is told once.
    HResult LoadPreferences();
    // "Settings reset to their defaults because their stored values could
    // not be used: LastFMFreq: 0; BroadcastPort: -5."; empty when the last
    // LoadPreferences reset nothing.
    std::string GetResetNotice() const;

    void Clear() override;   // also drops presets and formats
    HResult Save() override; // writes Presets and CustomFormats first
    void SetDefaults() override;

    // Presets.
    const Preset* GetPreset(int index) const; // none when empty or not 0-15
    // A name longer than kMaxPresetNameLength is shortened (PresetNameThatFits).
    void SetPreset(int index, Band band, int frequency, const std::string& mnemonic);
    // The name as a preset keeps it: at most kMaxPresetNameLength bytes, cut
    // before a UTF-8 sequence that would not fit whole.
    static std::string PresetNameThatFits(const std::string& mnemonic);

    // Formats. A format is added only while the CustomFormats line still
    // fits what the reader takes; false when it was refused.
    bool AddFormat(const std::string& mnemonic, const std::string& description);
    void RemoveFormat(const std::string& mnemonic); // every one of that name
    std::string GetFormatDescription(const std::string& mnemonic) const;
    const std::vector<RecordFormat>& GetFormats() const { return formats_; }
    // The formats of a new installation (and of a list that yields none):
    // the four of the first version, then the open formats. A stored list
    // stays as it was written; the "New Format" command adds any of the
    // engine's formats to it.
    static const std::vector<RecordFormat>& BuiltInFormats();

    // LastBand (plain).
    Band GetLastBand() const;
    void SetLastBand(Band band);
    // LastFMFreq / LastAMFreq ("Last%sFreq"): frequency and the index of the
    // preset selected there (-1 none). A missing value leaves `presetIndex`
    // as it was; a frequency outside the band (missing, or a bare value)
    // reads as the band's default. Presets are read the same way.
    void GetLastFreq(Band band, int& frequency, int& presetIndex) const;
    void SetLastFreq(Band band, int frequency, int presetIndex);
    static std::string LastFreqKey(Band band);

    // Plain getters.
    int GetLastVol() const;
    void SetLastVol(int volume);
    int GetLastBal() const;
    void SetLastBal(int balance);
    int GetBroadcastPort() const;
    void SetBroadcastPort(int port);
    int GetLastSearchThresh() const;
    void SetLastSearchThresh(int threshold);
    std::string GetRecordDir() const;
    void SetRecordDir(const std::string& path);
    void SetScanDetentPeriod(double seconds);
    // Where broadcasts are relayed ("icecast://user@host:port/mount"; empty,
    // the default: nowhere). A key of its own that an older Korvo ignores;
    // the password never goes here (settings/SecretFile.h).
    std::string GetIcecastUrl() const;
    void SetIcecastUrl(const std::string& url);

    // Self-repairing getters.
    int GetFineTune();
    void SetFineTune(int value);
    int GetTimeShiftBufferSize();
    void SetTimeShiftBufferSize(int minutes);
    int GetTimeShiftCompressionQuality();
    void SetTimeShiftCompressionQuality(int quality);
    std::string GetMyMusicDir();
    void SetMyMusicDir(const std::string& folder);
    int GetFMFreqPref();
    void SetFMFreqPref(int choice);
    int GetInstRecSrc();
    void SetInstRecSrc(int source);
    std::string GetInstRecordFmt();
    void SetInstRecordFmt(const std::string& mnemonic);
    int GetInstRecordLoc();
    void SetInstRecordLoc(int location);
    int GetBkColor();
    void SetBkColor(int scheme);

    // The texts Save writes under Presets and CustomFormats. The format list
    // holds the entries that fit on one readable line (a list read from a
    // hand-edited file may hold more).
    std::string FormatPresets() const;
    std::string FormatFormats() const;

private:
    void CheckStoredValues();
    void NoteReset(const std::string& key, const std::string& value);
    int RepairedInt(const char* key, int fallback);
    std::string RepairedString(const char* key, const std::string& fallback);
    void ReadPresets();
    void ReadOlderPresets(const char* key, Band band);
    void ReadCustomFormats();

    std::array<std::optional<Preset>, kPresetCount> presets_;
    std::vector<RecordFormat> formats_;
    std::vector<std::string> resets_; // "LastFMFreq: 0"
};

} // namespace korvo
