// The equaliser's lines in Preferences.ini: one for FM, one for the AM-type
// bands, read with clamping, kept by loads and saves that do not know them.
#include "settings/EqualizerPreferences.h"

#include "settings/Preferences.h"
#include "tests/settings/SettingsFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace korvo {
namespace {

// Tests work on a real file in the fixture's folder. File() reads it from disk, so an expectation
// on it sees what a save wrote and not what a CPreferences object still holds in memory.
class EqualizerPreferencesTest : public test::SettingsHome {
protected:
    std::string File() const { return test::ReadFile(folder + "/Preferences.ini"); }
};

// Builds the expected value with the production preset function, so no gain numbers are copied
// here. The switch is set afterwards because it is chosen separately from the curve.
EqualizerSettings Music(bool on)
{
    EqualizerSettings settings = WithEqualizerPreset({}, EqualizerPreset::Music);
    settings.on = on;
    return settings;
}

TEST_F(EqualizerPreferencesTest, AFileWithoutTheLinesReadsAsANewInstallation)
{
    CPreferences prefs;
    ASSERT_EQ(prefs.LoadPreferences(), S_OK);
    EXPECT_EQ(ReadEqualizer(prefs, kBandFM), EqualizerSettings{});
    EXPECT_EQ(ReadEqualizer(prefs, kBandAM), EqualizerSettings{});
    // HasKey looks at the entries in memory. Reading must not add the key there, or the next save
    // would put a line in the file that nobody set.
    EXPECT_FALSE(prefs.HasKey("EqualizerFM")) << "reading stores nothing";
}

TEST_F(EqualizerPreferencesTest, FmAndTheAmBandsKeepTheirOwnSettingsThroughASave)
{
    // Speech is switched on and FM's Music off, so the two lines differ in both curve and switch
    // and a mix-up of the bands would show.
    EqualizerSettings speech = WithEqualizerPreset({}, EqualizerPreset::SpeechAm);
    speech.on = true;
    {
        // The inner scope ends this object before the file is loaded again, so the settings can
        // reach the second object only through the disk.
        CPreferences prefs;
        ASSERT_EQ(prefs.LoadPreferences(), S_OK);
        WriteEqualizer(prefs, kBandFM, Music(false));
        WriteEqualizer(prefs, kBandMW, speech); // every AM-type band shares one line
        ASSERT_EQ(prefs.Save(), S_OK);
    }
    CPreferences again;
    ASSERT_EQ(again.LoadPreferences(), S_OK);
    EXPECT_EQ(ReadEqualizer(again, kBandFM), Music(false));
    for (const Band band : {kBandAM, kBandMW, kBandLW, kBandSW})
        EXPECT_EQ(ReadEqualizer(again, band), speech) << GetBandName(band);
    // The order within the line is switch, preset name, preamp, then the gains from band 0 up.
    // Here 1 is on, -2.5 the preamp and -9 the first gain.
    EXPECT_NE(File().find("EqualizerAM: (1, Speech/AM, -2.500000, -9.000000,"), std::string::npos) << File();
}

TEST_F(EqualizerPreferencesTest, LoadsAndSavesThatDoNotKnowTheLinesKeepThem)
{
    // What an older program does with the file: load it, change what it
    // knows, save.
    const std::string line = FormatEqualizer(Music(true));
    WriteSettings("Preferences.ini", "LastVol: -10\nEqualizerFM: " + line + "\nLastBand: 0\n");
    {
        CPreferences prefs;
        ASSERT_EQ(prefs.LoadPreferences(), S_OK);
        prefs.SetLastVol(-500);
        ASSERT_EQ(prefs.Save(), S_OK);
    }
    CPreferences again;
    ASSERT_EQ(again.LoadPreferences(), S_OK);
    EXPECT_EQ(again.GetLastVol(), -500);
    // The raw text is compared as well as the parsed settings: the line has to survive unchanged,
    // not just come back with an equal meaning.
    EXPECT_EQ(again.GetString("EqualizerFM"), line);
    EXPECT_EQ(ReadEqualizer(again, kBandFM), Music(true));
}

TEST_F(EqualizerPreferencesTest, StoredValuesAreClampedAndTheirPresetCheckedOnReading)
{
    struct Case {
        const char* stored;
        bool on;
        EqualizerPreset preset;
        double preamp;
        double band0;
        double band9;
    };
    // Numbers are limited to -12..12 and rounded to tenths: 30 reads as 12, -3.25 as -3.3. Missing
    // gains, nan and text read as 0, while inf reads as 12. A switch of 7 counts as on. The preset
    // is judged after this clean-up, so "Flat, nan, abc" is still Flat.
    const Case cases[] = {
        {"(1, Flat, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)", true, EqualizerPreset::Flat, 0, 0, 0},
        {"(1, Custom, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, -40)", true, EqualizerPreset::Custom, 12, 12, -12},
        {"(0, Custom, -3.25, 1.04)", false, EqualizerPreset::Custom, -3.3, 1.0, 0},
        {"(1, Custom, nan, abc, 0, 0, 0, 0, 0, 0, 0, 0, inf)", true, EqualizerPreset::Custom, 0, 0, 12},
        {"(1, Flat, nan, abc)", true, EqualizerPreset::Flat, 0, 0, 0},
        // A preset name the gains no longer follow: the user's own curve.
        {"(1, Bass, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0)", true, EqualizerPreset::Custom, 0, 5, 0},
        // An unknown name: the preset the gains match.
        {"(7, Loud, -4, 8, 7, 5, 3, 1, 0, 0, 0, 0, 0)", true, EqualizerPreset::Bass, -4, 8, 0},
        {"garbage", false, EqualizerPreset::Flat, 0, 0, 0},
        {"", false, EqualizerPreset::Flat, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const EqualizerSettings read = ParseEqualizer(c.stored);
        EXPECT_EQ(read.on, c.on) << c.stored;
        EXPECT_EQ(read.preset, c.preset) << c.stored;
        EXPECT_DOUBLE_EQ(read.preampDb, c.preamp) << c.stored;
        EXPECT_DOUBLE_EQ(read.gainsDb[0], c.band0) << c.stored;
        EXPECT_DOUBLE_EQ(read.gainsDb[9], c.band9) << c.stored;
    }
}

TEST_F(EqualizerPreferencesTest, WritingClampsWhatItStores)
{
    EqualizerSettings wild;
    wild.on = true;
    wild.preset = EqualizerPreset::Custom;
    wild.preampDb = -50.0;
    wild.gainsDb.fill(99.0);
    // The settings go out as text and back. -50 returns as -12 and each 99 as 12, so values set in
    // code meet the same limits as values typed into the file.
    const EqualizerSettings read = ParseEqualizer(FormatEqualizer(wild));
    EXPECT_EQ(read.preampDb, -12.0);
    for (const double gain : read.gainsDb)
        EXPECT_EQ(gain, 12.0);
}

} // namespace
} // namespace korvo
