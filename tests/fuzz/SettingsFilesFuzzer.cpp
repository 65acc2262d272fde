// Uses any byte sequence as Preferences.ini and as Schedule.ini and runs the
// program's start-up reads over it: every getter (the self-repairing ones
// save), the presets, the formats, the equaliser, the window state, then a
// save of each.
#include "settings/EqualizerPreferences.h"
#include "settings/Preferences.h"
#include "settings/UiState.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <string>

namespace {

const std::string& DataFolder()
{
    static const std::string folder = [] {
        const std::string base = korvo::fuzz::ScratchFolder();
        ::setenv("HOME", base.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
        std::filesystem::create_directories(base + "/config/Belmarc/Korvo");
        return base + "/config/Belmarc/Korvo";
    }();
    return folder;
}

void ReadPreferences(const std::uint8_t* data, std::size_t size)
{
    using namespace korvo;
    fuzz::WriteBytes(DataFolder() + "/Preferences.ini", data, size);
    CPreferences prefs;
    (void)prefs.LoadPreferences();
    // What the radio is tuned to and what can be recorded with is always usable.
    for (const Band band : {prefs.GetLastBand(), kBandFM, kBandAM}) {
        int freq = 0, index = -1;
        prefs.GetLastFreq(band, freq, index);
        if (!IsInBand(band, freq))
            std::abort();
    }
    if (prefs.GetFormats().empty())
        std::abort();
    // Unsigned: the stored values may be anything, their sum must not trap.
    volatile unsigned sink = 0;
    for (const int value :
         {prefs.GetLastVol(), prefs.GetLastBal(), prefs.GetBroadcastPort(), prefs.GetLastSearchThresh(),
          prefs.GetFineTune(), prefs.GetTimeShiftBufferSize(), prefs.GetTimeShiftCompressionQuality(),
          prefs.GetFMFreqPref(), prefs.GetInstRecSrc(), prefs.GetInstRecordLoc(), prefs.GetBkColor()})
        sink = sink + static_cast<unsigned>(value);
    // The equaliser's settings always stay within what the element takes.
    for (const Band band : {kBandFM, kBandAM}) {
        const EqualizerSettings eq = ReadEqualizer(prefs, band);
        for (const double gain : eq.gainsDb)
            if (!(std::abs(gain) <= kEqualizerMaxGainDb))
                std::abort();
        if (!(std::abs(eq.preampDb) <= kEqualizerMaxGainDb))
            std::abort();
    }
    (void)prefs.GetFormatDescription(prefs.GetInstRecordFmt());
    (void)prefs.GetMyMusicDir();
    for (int i = -1; i <= CPreferences::kPresetCount; ++i) {
        const Preset* p = prefs.GetPreset(i);
        if (p && (i < 0 || i >= CPreferences::kPresetCount || !IsInBand(p->band, p->frequency)))
            std::abort();
    }
    (void)prefs.Save();
}

void ReadWindowState(const std::uint8_t* data, std::size_t size)
{
    using namespace korvo;
    fuzz::WriteBytes(DataFolder() + "/Schedule.ini", data, size);
    CUiState state;
    (void)state.LoadUiState();
    volatile unsigned sink = static_cast<unsigned>(state.GetWindowPosition().left) +
                             static_cast<unsigned>(state.GetRecWindowPosition().bottom) +
                             state.GetLargeGUI() + state.GetDrawerOpen() + state.GetTimeShiftRecord() +
                             state.GetEqualizerOpen();
    for (int i = 0; i < CUiState::kColumnCount; ++i)
        sink = sink + static_cast<unsigned>(state.GetColumnWidth(i));
    (void)state.Save();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReadPreferences(data, size);
    ReadWindowState(data, size);
    return 0;
}
