#include "settings/Preferences.h"

#include "platform/XdgFolders.h"
#include "settings/IniNumbers.h"
#include "settings/IniTuple.h"

#include <algorithm>
#include <string_view>

namespace korvo {

namespace {

constexpr const char* kLastBand = "LastBand";
constexpr const char* kPresets = "Presets";
constexpr const char* kLastVol = "LastVol";
constexpr const char* kLastBal = "LastBal";
constexpr const char* kScanDetentPeriod = "ScanDetentPeriod";
constexpr const char* kRecordDir = "RecordDir";
constexpr const char* kBroadcastPort = "BroadcastPort";
constexpr const char* kIcecastUrl = "IcecastUrl";
constexpr const char* kLastSearchThresh = "LastSearchThresh";
constexpr const char* kFineTune = "FineTune";
constexpr const char* kTimeShiftBufferSize = "TimeShiftBufferSize";
constexpr const char* kTimeShiftCompressionQuality = "TimeShiftCompressionQuality";
constexpr const char* kMyMusicDir = "MyMusicDir";
constexpr const char* kFMFreqPref = "FMFreqPref";
constexpr const char* kInstRecSrc = "InstRecSrc";
constexpr const char* kInstRecordFmt = "InstRecordFmt";
constexpr const char* kInstRecordLoc = "InstRecordLoc";
constexpr const char* kBkColor = "BkColor";
constexpr const char* kCustomFormats = "CustomFormats";
constexpr const char* kFMPresets = "FM_Presets";
constexpr const char* kAMPresets = "AM_Presets";

bool IsSlot(int index)
{
    return index >= 0 && index < CPreferences::kPresetCount;
}

// A stored frequency the band does not have (missing, 0, or edited by hand)
// would tune the radio to nothing; the band's start frequency is used instead.
int UsableFrequency(Band band, int kHz)
{
    return IsInBand(band, kHz) ? kHz : BandDefaultKHz(band);
}

// A whole number as the file writes one ("%d"), blanks around it allowed.
bool IsIniNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsIniSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == digits)
        return false;
    while (i < text.size() && IsIniSpace(text[i]))
        ++i;
    return i == text.size();
}

// Whether "key: value" is a line the reader takes whole.
bool LineFits(const char* key, std::size_t valueLength)
{
    return std::string_view(key).size() + 2 + valueLength < CIniFile::kMaxLineLength;
}

std::string FormatEntry(const RecordFormat& format)
{
    return "(\"" + format.mnemonic + "\", \"" + format.description + "\") ";
}

// A list value as CIniTuple reads it back: "(a, b, c)". Built by appending
// to one string, which also keeps GCC 12's optimiser from a false overlap
// warning about a literal put in front of a temporary string.
std::string IniList(std::initializer_list<std::string> items)
{
    std::string text = "(";
    bool first = true;
    for (const std::string& item : items) {
        if (!first)
            text += ", ";
        text += item;
        first = false;
    }
    return text + ")";
}

std::string RecordDirDefault()
{
    return GetMusicFolder() + "/Radio.wma";
}

} // namespace

const std::vector<RecordFormat>& CPreferences::BuiltInFormats()
{
    static const std::vector<RecordFormat> formats = {
        {"Good (WMA 64 kbps)", " 64 kbps, 44 kHz, stereo CBR"},
        {"Better (WMA 96 kbps)", " 96 kbps, 44 kHz, stereo CBR"},
        {"Best (WMA 128 kbps)", "128 kbps, 48 kHz, stereo CBR"},
        {"WAV (Uncompressed)", "WAV Format"},
        // The open formats, after the four a stored list may already hold.
        {"FLAC (Lossless)", "FLAC Format (lossless)"},
        {"Opus 64 kbps", "Ogg Opus  64 kbps, 48 kHz, stereo"},
        {"Opus 96 kbps", "Ogg Opus  96 kbps, 48 kHz, stereo"},
        {"Opus 128 kbps", "Ogg Opus 128 kbps, 48 kHz, stereo"},
        {"MP3 128 kbps", "MP3 128 kbps, 44 kHz, stereo CBR"},
        {"MP3 192 kbps", "MP3 192 kbps, 44 kHz, stereo CBR"},
    };
    return formats;
}

HResult CPreferences::LoadPreferences()
{
    // A failed load has dropped only the lines it could not read, so the
    // presets are taken from what it kept: otherwise the next save would
    // write an empty preset list.
    resets_.clear();
    const HResult result =
        Load(GetDataFilePath("Belmarc", "Korvo", "Preferences.ini").value_or("Preferences.ini"));
    // An empty file (or one whose every line was damaged) would read as
    // port 0 and volume 0: it gets what a new installation gets.
    const bool empty = GetEntries().empty();
    if (empty)
        SetDefaults();
    ReadOlderPresets(kFMPresets, kBandFM);
    ReadOlderPresets(kAMPresets, kBandAM);
    Remove(kFMPresets, false);
    Remove(kAMPresets, false);
    ReadPresets();
    ReadCustomFormats();
    CheckStoredValues();
    if (empty || !resets_.empty())
        Save(); // a failed save leaves the values in memory; told again next time
    return result;
}

std::string CPreferences::GetResetNotice() const
{
    if (resets_.empty())
        return {};
    std::string notice = "Settings reset to their defaults because their stored values could not be used: ";
    for (std::size_t i = 0; i < resets_.size(); ++i)
        notice += (i ? "; " : "") + resets_[i];
    return notice + ".";
}

void CPreferences::NoteReset(const std::string& key, const std::string& value)
{
    constexpr std::size_t kShown = 40;
    resets_.push_back(key + ": " + (value.size() > kShown ? value.substr(0, kShown) + "..." : value));
}

// The stored values the program cannot use as they are. A missing key is
// not among them: an older file lacks keys, and the getters give their
// documented values for those.
void CPreferences::CheckStoredValues()
{
    if (HasKey(kLastBand) && !IsBandName(GetString(kLastBand))) {
        NoteReset(kLastBand, GetString(kLastBand));
        SetLastBand(kBandFM);
    }
    for (const Band band : {kBandFM, kBandAM}) {
        const std::string key = LastFreqKey(band);
        if (!HasKey(key))
            continue;
        const CIniTuple value(GetString(key));
        int frequency = 0, presetIndex = -1;
        if (value.GetIntAt(0, frequency) && IsInBand(band, frequency))
            continue;
        NoteReset(key, GetString(key));
        if (value.GetIntAt(1, presetIndex))
            SetLastFreq(band, BandDefaultKHz(band), presetIndex);
        else // no preset index stored: it stays unknown
            SetString(key, IniList({FormatIniInt(BandDefaultKHz(band))}));
    }
    const struct {
        const char* key;
        int low, high, fallback;
    } ranges[] = {
        {kBroadcastPort, 1, 65535, 1703}, // 0 would take a random port at each start
        {kLastVol, -10000, 0, -10},       // hundredths of a decibel of attenuation
    };
    for (const auto& r : ranges) {
        if (!HasKey(r.key))
            continue;
        const std::string text = GetString(r.key);
        const int value = GetInt(r.key);
        if (IsIniNumber(text) && value >= r.low && value <= r.high)
            continue;
        NoteReset(r.key, text);
        SetInt(r.key, r.fallback);
    }
}

void CPreferences::Clear()
{
    presets_.fill(std::nullopt);
    formats_.clear();
    CIniFile::Clear();
}

HResult CPreferences::Save()
{
    SetString(kPresets, FormatPresets());
    SetString(kCustomFormats, FormatFormats());
    return CIniFile::Save();
}

void CPreferences::SetDefaults()
{
    SetLastBand(kBandFM);
    SetLastFreq(kBandFM, 90500, -1);
    SetLastFreq(kBandAM, 580, -1);
    SetString(kPresets, FormatPresets());
    SetLastVol(-10);
    SetLastBal(0);
    SetScanDetentPeriod(3.0);
    SetRecordDir(RecordDirDefault());
    SetMyMusicDir(GetMusicFolder());
    SetBroadcastPort(1703);
    SetLastSearchThresh(1);
    SetFineTune(50);
    SetTimeShiftBufferSize(10240);
    SetTimeShiftCompressionQuality(3);
    SetFMFreqPref(2);
    SetInstRecSrc(0);
    for (const RecordFormat& f : BuiltInFormats())
        AddFormat(f.mnemonic, f.description);
    SetInstRecordFmt("Better (WMA 96 kbps)");
    SetInstRecordLoc(0);
    SetBkColor(0);
}

// Presets -------------------------------------------------------------------

const Preset* CPreferences::GetPreset(int index) const
{
    if (!IsSlot(index) || !presets_[index])
        return nullptr;
    return &*presets_[index];
}

void CPreferences::SetPreset(int index, Band band, int frequency, const std::string& mnemonic)
{
    if (IsSlot(index))
        presets_[index] = Preset{frequency, band, PresetNameThatFits(mnemonic)};
}

std::string CPreferences::PresetNameThatFits(const std::string& mnemonic)
{
    if (mnemonic.size() <= kMaxPresetNameLength)
        return mnemonic;
    std::size_t end = kMaxPresetNameLength;
    // Back to the start of the sequence the cut falls into.
    while (end > 0 && (static_cast<unsigned char>(mnemonic[end]) & 0xC0) == 0x80)
        --end;
    return mnemonic.substr(0, end);
}

std::string CPreferences::FormatPresets() const
{
    std::string text = "(";
    for (int i = 0; i < kPresetCount; ++i) {
        if (const auto& p = presets_[i]) {
            text += IniList({FormatIniInt(i), FormatIniInt(p->frequency), GetBandName(p->band),
                             "\"" + p->mnemonic + "\""}) +
                    " ";
        }
    }
    return text + ")";
}

void CPreferences::ReadPresets()
{
    const CIniTuple list(GetString(kPresets));
    for (const CIniTuple& group : list.GetItems()) {
        int index = 0, frequency = 0;
        std::string band, mnemonic;
        if (!group.GetIntAt(0, index) || !group.GetIntAt(1, frequency) || !group.GetStringAt(2, band) ||
            !group.GetStringAt(3, mnemonic))
            continue;
        const Band presetBand = ParseBandName(band);
        if (IsSlot(index) && !IsInBand(presetBand, frequency))
            NoteReset("Presets", std::string("#").append(FormatIniInt(index + 1)) + " at " +
                                     FormatIniInt(frequency) + " kHz");
        SetPreset(index, presetBand, UsableFrequency(presetBand, frequency), mnemonic); // not a slot: skipped
    }
}

// Entries of the older per-band lists go to their own slot when it is free,
// else to the lowest free one; an index that is no slot counts as taken.
void CPreferences::ReadOlderPresets(const char* key, Band band)
{
    const std::string value = GetString(key);
    if (value.empty())
        return;
    const CIniTuple list(value);
    for (const CIniTuple& group : list.GetItems()) {
        int index = 0, frequency = 0;
        std::string mnemonic;
        if (!group.GetIntAt(0, index) || !group.GetIntAt(1, frequency) || !group.GetStringAt(2, mnemonic))
            continue;
        if (!IsSlot(index) || presets_[index]) {
            auto free = std::find(presets_.begin(), presets_.end(), std::nullopt);
            if (free == presets_.end())
                continue; // every slot taken: dropped
            index = static_cast<int>(free - presets_.begin());
        }
        presets_[index] = Preset{UsableFrequency(band, frequency), band, mnemonic};
    }
}

// Formats -------------------------------------------------------------------

bool CPreferences::AddFormat(const std::string& mnemonic, const std::string& description)
{
    const RecordFormat format{mnemonic, description};
    const std::string entry = FormatEntry(format);
    // The entry is one item of the list, read up to its item length.
    if (entry.size() - 1 > CIniTuple::kMaxItemLength ||
        !LineFits(kCustomFormats, FormatFormats().size() + entry.size()))
        return false;
    formats_.push_back(format);
    return true;
}

void CPreferences::RemoveFormat(const std::string& mnemonic)
{
    std::erase_if(formats_, [&](const RecordFormat& f) { return f.mnemonic == mnemonic; });
}

std::string CPreferences::GetFormatDescription(const std::string& mnemonic) const
{
    for (const RecordFormat& f : formats_) {
        if (f.mnemonic == mnemonic)
            return f.description;
    }
    return {};
}

std::string CPreferences::FormatFormats() const
{
    std::string text = "(";
    for (const RecordFormat& f : formats_) {
        const std::string entry = FormatEntry(f);
        if (entry.size() - 1 > CIniTuple::kMaxItemLength ||
            !LineFits(kCustomFormats, text.size() + entry.size() + 1))
            continue;
        text += entry;
    }
    return text + ")";
}

// A list that yields no format at all (missing, or damaged past reading)
// gives the built-in formats, so there is always something to record with.
void CPreferences::ReadCustomFormats()
{
    formats_.clear();
    const CIniTuple list(GetString(kCustomFormats));
    for (const CIniTuple& group : list.GetItems()) {
        std::string mnemonic, description;
        if (group.GetStringAt(0, mnemonic) && group.GetStringAt(1, description))
            formats_.push_back({mnemonic, description});
    }
    if (formats_.empty()) {
        for (const RecordFormat& f : BuiltInFormats())
            AddFormat(f.mnemonic, f.description);
    }
}

// Typed accessors -------------------------------------------------------------

Band CPreferences::GetLastBand() const
{
    return ParseBandName(GetString(kLastBand));
}
void CPreferences::SetLastBand(Band band)
{
    SetString(kLastBand, GetBandName(band));
}

std::string CPreferences::LastFreqKey(Band band)
{
    return std::string("Last") + GetBandName(band) + "Freq";
}

void CPreferences::GetLastFreq(Band band, int& frequency, int& presetIndex) const
{
    const CIniTuple value(GetString(LastFreqKey(band)));
    frequency = 0;
    value.GetIntAt(0, frequency);
    value.GetIntAt(1, presetIndex);
    frequency = UsableFrequency(band, frequency);
}

void CPreferences::SetLastFreq(Band band, int frequency, int presetIndex)
{
    SetString(LastFreqKey(band), IniList({FormatIniInt(frequency), FormatIniInt(presetIndex)}));
}

int CPreferences::GetLastVol() const
{
    return GetInt(kLastVol);
}
void CPreferences::SetLastVol(int volume)
{
    SetInt(kLastVol, volume);
}
int CPreferences::GetLastBal() const
{
    return GetInt(kLastBal);
}
void CPreferences::SetLastBal(int balance)
{
    SetInt(kLastBal, balance);
}
int CPreferences::GetBroadcastPort() const
{
    return GetInt(kBroadcastPort);
}
void CPreferences::SetBroadcastPort(int port)
{
    SetInt(kBroadcastPort, port);
}
int CPreferences::GetLastSearchThresh() const
{
    return GetInt(kLastSearchThresh);
}
void CPreferences::SetLastSearchThresh(int threshold)
{
    SetInt(kLastSearchThresh, threshold);
}
std::string CPreferences::GetRecordDir() const
{
    return GetString(kRecordDir);
}
void CPreferences::SetRecordDir(const std::string& path)
{
    SetString(kRecordDir, path);
}
std::string CPreferences::GetIcecastUrl() const
{
    return HasKey(kIcecastUrl) ? GetString(kIcecastUrl) : std::string();
}
void CPreferences::SetIcecastUrl(const std::string& url)
{
    SetString(kIcecastUrl, url);
}
void CPreferences::SetScanDetentPeriod(double seconds)
{
    SetDouble(kScanDetentPeriod, seconds);
}

int CPreferences::RepairedInt(const char* key, int fallback)
{
    if (!HasKey(key)) {
        SetInt(key, fallback);
        Save(); // a failed save leaves the value in memory; nothing else to do
    }
    return GetInt(key);
}

std::string CPreferences::RepairedString(const char* key, const std::string& fallback)
{
    if (!HasKey(key)) {
        SetString(key, fallback);
        Save();
    }
    return GetString(key);
}

int CPreferences::GetFineTune()
{
    return RepairedInt(kFineTune, 50);
}
void CPreferences::SetFineTune(int value)
{
    SetInt(kFineTune, value);
}
int CPreferences::GetTimeShiftBufferSize()
{
    return RepairedInt(kTimeShiftBufferSize, 10240);
}
void CPreferences::SetTimeShiftBufferSize(int minutes)
{
    SetInt(kTimeShiftBufferSize, minutes);
}
// An older file lacking the key gets quality 1; a new file gets 3 (SetDefaults).
int CPreferences::GetTimeShiftCompressionQuality()
{
    return RepairedInt(kTimeShiftCompressionQuality, 1);
}
void CPreferences::SetTimeShiftCompressionQuality(int quality)
{
    SetInt(kTimeShiftCompressionQuality, quality);
}
std::string CPreferences::GetMyMusicDir()
{
    return RepairedString(kMyMusicDir, GetMusicFolder());
}
void CPreferences::SetMyMusicDir(const std::string& folder)
{
    SetString(kMyMusicDir, folder);
}
int CPreferences::GetFMFreqPref()
{
    return RepairedInt(kFMFreqPref, 2);
}
void CPreferences::SetFMFreqPref(int choice)
{
    SetInt(kFMFreqPref, choice);
}
int CPreferences::GetInstRecSrc()
{
    return RepairedInt(kInstRecSrc, 0);
}
void CPreferences::SetInstRecSrc(int source)
{
    SetInt(kInstRecSrc, source);
}
// An older file lacking the key gets "High"; a new file the built-in "Better".
std::string CPreferences::GetInstRecordFmt()
{
    return RepairedString(kInstRecordFmt, "High");
}
void CPreferences::SetInstRecordFmt(const std::string& mnemonic)
{
    SetString(kInstRecordFmt, mnemonic);
}
int CPreferences::GetInstRecordLoc()
{
    return RepairedInt(kInstRecordLoc, 0);
}
void CPreferences::SetInstRecordLoc(int location)
{
    SetInt(kInstRecordLoc, location);
}
int CPreferences::GetBkColor()
{
    return RepairedInt(kBkColor, 0);
}
void CPreferences::SetBkColor(int scheme)
{
    SetInt(kBkColor, scheme);
}

} // namespace korvo
