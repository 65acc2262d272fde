/*
 * Checks how CPreferences reads, repairs and writes Preferences.ini, using real files in a
 * temporary home. Most tests write a small file, load it, and look at the getters, at the file on
 * disk, or at both. The difference matters because some loads and getters write the file at once,
 * while setters and moved lists reach it only through Save. A second CPreferences object often
 * loads the result, which proves that the file alone carries the state. Missing keys, unusable
 * values and damaged lines follow different rules, and each has its own tests.
 */
#include "settings/Preferences.h"

#include "tests/settings/SettingsFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace korvo {
namespace {

// The getter hands back frequency and preset index through references. This keeps only the
// frequency, so the table of unusable values can compare plain ints.
int Freq(const CPreferences& preferences, Band band)
{
    int frequency = 0, preset = -1;
    preferences.GetLastFreq(band, frequency, preset);
    return frequency;
}

class PreferencesTest : public test::SettingsHome {
protected:
    // Replaces the file and loads it into the same object. Tests call this repeatedly, so a load
    // must drop what the previous one left behind.
    HResult LoadFile(const std::string& text)
    {
        WriteSettings("Preferences.ini", text);
        return prefs.LoadPreferences();
    }
    std::string File() const { return test::ReadFile(file); }

    // Slot: "band frequency mnemonic", or "-" when empty.
    std::string Slot(int index) const
    {
        // An empty slot and an index outside the slots both give a null pointer, so the check has
        // to come before the fields are read. A used slot prints as, say, "FM 90500 News".
        const Preset* p = prefs.GetPreset(index);
        return p ? std::string(GetBandName(p->band)) + " " + std::to_string(p->frequency) + " " + p->mnemonic
                 : "-";
    }

    const std::string file = folder + "/Preferences.ini";
    CPreferences prefs;
};

TEST_F(PreferencesTest, NewFileHoldsTheDefaults)
{
    ASSERT_EQ(prefs.LoadPreferences(), S_OK);
    EXPECT_EQ(prefs.GetLastBand(), kBandFM);
    // Both start at 1, which is neither expected result, so a getter that left them alone would be
    // noticed.
    int freq = 1, index = 1;
    prefs.GetLastFreq(kBandFM, freq, index);
    EXPECT_EQ(freq, 90500);
    EXPECT_EQ(index, -1);
    prefs.GetLastFreq(kBandAM, freq, index);
    EXPECT_EQ(freq, 580);
    EXPECT_EQ(prefs.GetLastVol(), -10);
    EXPECT_EQ(prefs.GetBroadcastPort(), 1703);
    EXPECT_EQ(prefs.GetLastSearchThresh(), 1);
    EXPECT_EQ(prefs.GetTimeShiftCompressionQuality(), 3) << "a new file gets 3, not the repair value 1";
    EXPECT_EQ(prefs.GetInstRecordFmt(), "Better (WMA 96 kbps)");
    EXPECT_EQ(prefs.GetMyMusicDir(), music);
    EXPECT_EQ(prefs.GetRecordDir(), music + "/Radio.wma");
    EXPECT_EQ(prefs.GetDouble("ScanDetentPeriod"), 3.0);
    EXPECT_EQ(prefs.GetFormats().size(), CPreferences::BuiltInFormats().size());
    EXPECT_EQ(prefs.GetFormatDescription("WAV (Uncompressed)"), "WAV Format");
    for (int i = 0; i < CPreferences::kPresetCount; ++i)
        EXPECT_EQ(prefs.GetPreset(i), nullptr);
}

// Each self-repairing getter, on a file that lacks its key: the value it
// returns, and the line the whole file gains at once.
struct RepairCase {
    const char* key;
    // Takes a non-const reference because these getters change the object: they store the missing
    // default and save it.
    std::function<std::string(CPreferences&)> get;
    std::string expected; // "<music>" stands for the music folder
};

TEST_F(PreferencesTest, SelfRepairingGettersStoreTheirDefaultAndSave)
{
    // Turns a getter that returns int into one that returns text, so number and string settings
    // fit in one table. The string getters need a lambda of their own.
    auto num = [](int (CPreferences::*getter)()) {
        return [getter](CPreferences& p) { return std::to_string((p.*getter)()); };
    };
    // Two repair values differ from those of a new file: TimeShiftCompressionQuality is repaired
    // to 1 where a new file gets 3, and InstRecordFmt to "High" where a new file gets "Better (WMA
    // 96 kbps)".
    const RepairCase cases[] = {
        {"FineTune", num(&CPreferences::GetFineTune), "50"},
        {"TimeShiftBufferSize", num(&CPreferences::GetTimeShiftBufferSize), "10240"},
        {"TimeShiftCompressionQuality", num(&CPreferences::GetTimeShiftCompressionQuality), "1"},
        {"MyMusicDir", [](CPreferences& p) { return p.GetMyMusicDir(); }, "<music>"},
        {"FMFreqPref", num(&CPreferences::GetFMFreqPref), "2"},
        {"InstRecSrc", num(&CPreferences::GetInstRecSrc), "0"},
        {"InstRecordFmt", [](CPreferences& p) { return p.GetInstRecordFmt(); }, "High"},
        {"InstRecordLoc", num(&CPreferences::GetInstRecordLoc), "0"},
        {"BkColor", num(&CPreferences::GetBkColor), "0"},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string expected = c.expected == "<music>" ? music : c.expected;
        CPreferences p;
        // One unrelated setting has to be there. A file without settings would be filled with all
        // the defaults on loading, and the getter would find its key present.
        WriteSettings("Preferences.ini", "LastBand: AM\r\n");
        ASSERT_EQ(p.LoadPreferences(), S_OK);
        EXPECT_EQ(c.get(p), expected);
        // No Save is called here, so the line can only have come from the getter itself.
        EXPECT_NE(File().find(std::string(c.key) + ": " + expected + "\r\n"), std::string::npos) << File();

        // Present: returned as stored, nothing written.
        WriteSettings("Preferences.ini", std::string(c.key) + ": 7\r\n");
        // The same object loads again, so the default it stored a moment ago has to give way to
        // the 7 in the file. The 7 also serves the text settings, because a stored value is
        // returned as it stands.
        ASSERT_EQ(p.LoadPreferences(), S_OK);
        EXPECT_EQ(c.get(p), "7");
        EXPECT_EQ(File(), std::string(c.key) + ": 7\r\n");
    }
}

TEST_F(PreferencesTest, PlainGettersReadMissingKeysAsZeroWithoutWriting)
{
    // One unknown key is enough to make this a file with settings. The load therefore adds no
    // defaults, and the port reads as 0 and not as 1703.
    ASSERT_EQ(LoadFile("Other: 1\n"), S_OK);
    EXPECT_EQ(prefs.GetLastBand(), kBandFM);
    EXPECT_EQ(prefs.GetLastVol(), 0);
    EXPECT_EQ(prefs.GetLastBal(), 0);
    EXPECT_EQ(prefs.GetBroadcastPort(), 0);
    EXPECT_EQ(prefs.GetLastSearchThresh(), 0);
    EXPECT_EQ(prefs.GetRecordDir(), "");
    // 5 and 9 are markers: the frequency has to be overwritten, the index has to stay. Callers
    // must therefore set the index before the call.
    int freq = 5, index = 9;
    prefs.GetLastFreq(kBandAM, freq, index);
    EXPECT_EQ(freq, 580) << "no stored frequency: the band's default";
    EXPECT_EQ(index, 9) << "the preset index is left as it was";
    EXPECT_EQ(File(), "Other: 1\n");
}

TEST_F(PreferencesTest, FrequenciesOutsideTheirBandReadAsTheBandDefault)
{
    // 2147483647 is the largest 32-bit int, and 87500 belongs to FM but stands on the AM line.
    // Each is replaced by its own band's default, 90500 or 580. The index 2 beside the bad FM
    // frequency is kept, and so are the names of the presets. The load still returns S_OK, since
    // the lines themselves are well formed.
    ASSERT_EQ(
        LoadFile("LastFMFreq: (2147483647, 2)\nLastAMFreq: (87500, -1)\n"
                 "Presets: ((0, 0, FM, \"Zero\") (1, 1710, AM, \"Edge\") (2, 108001, FM, \"High\") )\n"),
        S_OK);
    int freq = 0, index = -1;
    prefs.GetLastFreq(kBandFM, freq, index);
    EXPECT_EQ(freq, 90500);
    EXPECT_EQ(index, 2);
    prefs.GetLastFreq(kBandAM, freq, index);
    EXPECT_EQ(freq, 580) << "an FM frequency is not an AM one";
    EXPECT_EQ(Slot(0), "FM 90500 Zero");
    EXPECT_EQ(Slot(1), "AM 1710 Edge") << "the band's edges are in it";
    EXPECT_EQ(Slot(2), "FM 90500 High");
}

TEST_F(PreferencesTest, AFileWithoutSettingsGetsTheValuesOfANewInstallation)
{
    // No text at all, blank lines and a lone comment all count as having no settings. The defaults
    // are also written during the load, which is why the file already holds the port.
    for (const char* text : {"", "\r\n\r\n", "# nothing yet\n"}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(LoadFile(text), S_OK);
        EXPECT_EQ(prefs.GetBroadcastPort(), 1703);
        EXPECT_EQ(prefs.GetLastVol(), -10);
        EXPECT_EQ(prefs.GetLastSearchThresh(), 1);
        EXPECT_EQ(prefs.GetTimeShiftCompressionQuality(), 3);
        EXPECT_EQ(prefs.GetFormats().size(), CPreferences::BuiltInFormats().size());
        EXPECT_NE(File().find("BroadcastPort: 1703\r\n"), std::string::npos) << File();
        EXPECT_EQ(prefs.GetResetNotice(), "") << "nothing was there to reset";
    }
}

// A stored value the program cannot use is reset to its default and named
// in the notice of that load; the repaired file has nothing more to tell.
TEST_F(PreferencesTest, UnusableValuesAreResetAndToldOnce)
{
    // Each case gives the line to store, the part of it the notice must name, and the value read
    // afterwards. The notice quotes key and value as stored, but names a preset by its position
    // counted from 1: slot index 2 with frequency 0 becomes "#3 at 0 kHz".
    const struct {
        const char* line;
        const char* told;
        std::function<int(CPreferences&)> get;
        int expected;
    } cases[] = {
        {"LastFMFreq: 0", "LastFMFreq: 0", [](CPreferences& p) { return Freq(p, kBandFM); }, 90500},
        {"LastFMFreq: (-5, 2)", "LastFMFreq: (-5, 2)", [](CPreferences& p) { return Freq(p, kBandFM); },
         90500},
        {"LastFMFreq: (999999999, -1)", "LastFMFreq: (999999999, -1)",
         [](CPreferences& p) { return Freq(p, kBandFM); }, 90500},
        {"LastAMFreq: (text, -1)", "LastAMFreq: (text, -1)", [](CPreferences& p) { return Freq(p, kBandAM); },
         580},
        {"LastBand: XM", "LastBand: XM", [](CPreferences& p) { return static_cast<int>(p.GetLastBand()); },
         kBandFM},
        {"BroadcastPort: 0", "BroadcastPort: 0", [](CPreferences& p) { return p.GetBroadcastPort(); }, 1703},
        {"BroadcastPort: 70000", "BroadcastPort: 70000", [](CPreferences& p) { return p.GetBroadcastPort(); },
         1703},
        {"LastVol: loud", "LastVol: loud", [](CPreferences& p) { return p.GetLastVol(); }, -10},
        {"LastVol: 5", "LastVol: 5", [](CPreferences& p) { return p.GetLastVol(); }, -10},
        {"Presets: ((2, 0, FM, \"Zero\") )", "Presets: #3 at 0 kHz",
         [](CPreferences& p) { return p.GetPreset(2) ? p.GetPreset(2)->frequency : -1; }, 90500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The same object runs through all the cases, so the exact match below also proves that a
        // notice does not pile up over several loads.
        ASSERT_EQ(LoadFile(std::string(c.line) + "\r\nLastBal: 0\r\n"), S_OK);
        EXPECT_EQ(c.get(prefs), c.expected);
        EXPECT_EQ(
            prefs.GetResetNotice(),
            std::string("Settings reset to their defaults because their stored values could not be used: ") +
                c.told + ".");
        // Nothing was saved by hand, so a second object finds the default only if the load wrote
        // its repair to the file. Had it stayed in memory, the same notice would appear at each
        // start.
        CPreferences again;
        ASSERT_EQ(again.LoadPreferences(), S_OK);
        EXPECT_EQ(c.get(again), c.expected);
        EXPECT_EQ(again.GetResetNotice(), "") << File();
    }
    // A reset frequency keeps the preset index stored beside it.
    ASSERT_EQ(LoadFile("LastFMFreq: (-5, 2)\r\n"), S_OK);
    int frequency = 0, preset = -1;
    prefs.GetLastFreq(kBandFM, frequency, preset);
    EXPECT_EQ(preset, 2);
}

TEST_F(PreferencesTest, LastFrequencyPairs)
{
    ASSERT_EQ(LoadFile("LastAMFreq: 580\nLastFMFreq: (101100, 4)\nLastBand: am\n"), S_OK);
    // The markers show which outputs are touched: the bare 580 sets the frequency but leaves the
    // index at 9, while the FM pair replaces both.
    int freq = 5, index = 9;
    prefs.GetLastFreq(kBandAM, freq, index);
    EXPECT_EQ(freq, 580) << "a bare number is no list: the band's default";
    EXPECT_EQ(index, 9);
    prefs.GetLastFreq(kBandFM, freq, index);
    EXPECT_EQ(freq, 101100);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(prefs.GetLastBand(), kBandAM) << "band names compare without regard to case";

    prefs.SetLastFreq(kBandAM, 1010, -1);
    prefs.SetLastBand(kBandAM);
    // The setters store text in the form the file uses: a bracketed pair, and the band name in
    // capitals although the file had it as "am".
    EXPECT_EQ(prefs.GetString("LastAMFreq"), "(1010, -1)");
    EXPECT_EQ(prefs.GetString("LastBand"), "AM");
}

TEST_F(PreferencesTest, BandNames)
{
    // Case is ignored but spaces are not trimmed, so "AM " is as unknown as "XM". Unknown and
    // empty names read as FM.
    const std::pair<const char*, Band> names[] = {{"FM", kBandFM}, {"mw", kBandMW}, {"Lw", kBandLW},
                                                  {"sW", kBandSW}, {"AM", kBandAM}, {"", kBandFM},
                                                  {"XM", kBandFM}, {"AM ", kBandFM}};
    for (const auto& [name, band] : names)
        EXPECT_EQ(ParseBandName(name), band) << name;
    EXPECT_STREQ(GetBandName(kBandAM), "AM");
    // A number that is no band gives an empty string. EXPECT_STREQ would not accept a null pointer
    // here, so callers may build a std::string from the result.
    EXPECT_STREQ(GetBandName(5), "");
    EXPECT_STREQ(GetBandName(-1), "");
}

TEST_F(PreferencesTest, PresetsReadFromTheirSlots)
{
    // Slot 0 appears twice and the later group wins. The comma and brackets in "News, (live)"
    // stand inside quotes and do not split the group. The unknown band XX reads as FM, so its
    // preset is kept.
    ASSERT_EQ(LoadFile("Presets: ((0, 90500, FM, \"News, (live)\") (3, 580, am, \"Talk\") (4, 1000, AM) "
                       "(16, 1, FM, \"too high\") (-1, 2, FM, \"negative\") (5, 99100, XX, \"odd band\") "
                       "(0, 100000, FM, \"replaces\") )\n"),
              S_OK);
    EXPECT_EQ(Slot(0), "FM 100000 replaces");
    EXPECT_EQ(Slot(3), "AM 580 Talk");
    EXPECT_EQ(Slot(4), "-") << "a group of three items is skipped";
    EXPECT_EQ(Slot(5), "FM 99100 odd band");
    int used = 0;
    // Each filled slot adds 1. The three are 0, 3 and 5, so neither 16 nor -1 has wrapped round
    // into a slot.
    for (int i = 0; i < CPreferences::kPresetCount; ++i)
        used += prefs.GetPreset(i) != nullptr;
    EXPECT_EQ(used, 3) << "indexes outside 0-15 touch no slot";
    EXPECT_EQ(prefs.GetPreset(16), nullptr);
    EXPECT_EQ(prefs.GetPreset(-1), nullptr);
}

TEST_F(PreferencesTest, PresetsSaveAndLoadBack)
{
    ASSERT_EQ(prefs.LoadPreferences(), S_OK);
    // Slots are set out of order, and slot 0 twice. The saved list runs by slot number and holds
    // only the last value for each, so "News 2" comes before "Talk, (live)". Slot 16 does not
    // exist and is ignored without an error.
    prefs.SetPreset(2, kBandAM, 1010, "Talk, (live)");
    prefs.SetPreset(0, kBandFM, 90500, "News");
    prefs.SetPreset(0, kBandFM, 91300, "News 2");
    prefs.SetPreset(16, kBandFM, 1, "ignored");
    ASSERT_EQ(prefs.Save(), S_OK);
    EXPECT_NE(File().find("Presets: ((0, 91300, FM, \"News 2\") (2, 1010, AM, \"Talk, (live)\") )\r\n"),
              std::string::npos)
        << File();

    CPreferences again;
    ASSERT_EQ(again.LoadPreferences(), S_OK);
    ASSERT_NE(again.GetPreset(2), nullptr);
    EXPECT_EQ(again.GetPreset(2)->mnemonic, "Talk, (live)");
    EXPECT_EQ(again.GetPreset(2)->band, kBandAM);
    EXPECT_EQ(again.GetPreset(0)->frequency, 91300);
    EXPECT_EQ(again.GetPreset(1), nullptr);
}

// Every list Save writes is read back whole by the next load.
TEST_F(PreferencesTest, LongPresetNamesAreShortenedSoTheWholeListReadsBack)
{
    ASSERT_EQ(prefs.LoadPreferences(), S_OK);
    // The limit counts bytes, 64 of them. In the accented name the two bytes of the é are the 64th
    // and 65th, so a plain cut would leave half a character. The whole é goes and 63 letters
    // remain.
    const std::string longName(500, 'x');
    // "é" is two bytes: the cut never splits it.
    const std::string accented = std::string(63, 'a') + "\xC3\xA9" + "tail";
    // Filling every slot makes the list about as long as it can get, and that is the case in which
    // a line too long to read back would appear. The name is shortened when it is set, before any
    // save.
    for (int slot = 0; slot < CPreferences::kPresetCount; ++slot)
        prefs.SetPreset(slot, kBandFM, 90500, slot == 1 ? accented : longName);
    EXPECT_EQ(prefs.GetPreset(0)->mnemonic, std::string(CPreferences::kMaxPresetNameLength, 'x'));
    EXPECT_EQ(prefs.GetPreset(1)->mnemonic, std::string(63, 'a'));
    ASSERT_EQ(prefs.Save(), S_OK);

    CPreferences again;
    ASSERT_EQ(again.LoadPreferences(), S_OK) << "no line was dropped";
    for (int slot = 0; slot < CPreferences::kPresetCount; ++slot) {
        ASSERT_NE(again.GetPreset(slot), nullptr) << slot;
        EXPECT_EQ(again.GetPreset(slot)->mnemonic, prefs.GetPreset(slot)->mnemonic) << slot;
    }
    // The cases sit on both sides of the limit: 64 bytes pass untouched, 65 lose one, and an empty
    // name stays empty.
    struct Case {
        std::string name;
        std::string kept;
    } const cases[] = {{"Jazz", "Jazz"},
                       {std::string(64, 'y'), std::string(64, 'y')},
                       {std::string(65, 'y'), std::string(64, 'y')},
                       {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(CPreferences::PresetNameThatFits(c.name), c.kept) << c.name.size();
}

TEST_F(PreferencesTest, FormatsThatWouldOverflowTheListAreRefusedAndTheRestReadsBack)
{
    ASSERT_EQ(prefs.LoadPreferences(), S_OK);
    EXPECT_FALSE(prefs.AddFormat(std::string(1100, 'n'), "WAV Format")) << "longer than one list item";
    // Counting starts from the built-in formats the load supplied, since they take up room in the
    // same list.
    std::size_t added = prefs.GetFormats().size();
    bool refused = false;
    // The number keeps the names distinct, and the forty dots fill the list sooner. The limit of
    // 200 ends the loop if no format is ever refused; the assertion after it then reports that.
    for (int i = 0; i < 200 && !refused; ++i) {
        if (prefs.AddFormat("Format number " + std::to_string(i) + std::string(40, '.'), "WAV Format"))
            ++added;
        else
            refused = true;
    }
    ASSERT_TRUE(refused) << "the list never filled up";
    EXPECT_EQ(prefs.GetFormats().size(), added);
    ASSERT_EQ(prefs.Save(), S_OK);

    CPreferences again;
    ASSERT_EQ(again.LoadPreferences(), S_OK) << "no line was dropped";
    ASSERT_EQ(again.GetFormats().size(), added);
    // Comparing the formatted text covers names, descriptions and order at once, where the size
    // alone would miss a changed entry.
    EXPECT_EQ(again.FormatFormats(), prefs.FormatFormats());

    // A hand-made list too long for our own spacing is saved as far as it
    // fits, never as a line the next load drops.
    std::string compact = "CustomFormats: (";
    while (compact.size() < 2000)
        compact += "(\"F" + std::to_string(compact.size()) + "\",\"WAV Format\")";
    ASSERT_EQ(LoadFile(compact + ")\n"), S_OK);
    const std::size_t read = prefs.GetFormats().size();
    ASSERT_EQ(prefs.Save(), S_OK);
    CPreferences third;
    ASSERT_EQ(third.LoadPreferences(), S_OK);
    // Losing formats from the end is accepted here, so the count may shrink but must not reach
    // zero or grow.
    EXPECT_GT(third.GetFormats().size(), 0u);
    EXPECT_LE(third.GetFormats().size(), read);
}

TEST_F(PreferencesTest, OlderPresetListsMoveIntoTheSlots)
{
    // The FM list moves first: News takes slot 0 and Jazz slot 2, then Far, whose index 40 is no
    // slot, takes 1. Talk from the AM list asks for 0, finds it taken and goes to 3. If the AM
    // list moved first, Talk would get slot 0.
    ASSERT_EQ(
        LoadFile("FM_Presets: ((0, 90500, \"News\") (2, 99100, \"Jazz\") (40, 88100, \"Far\") (1, 2) )\n"
                 "AM_Presets: ((0, 580, \"Talk\") )\n"
                 "LastBand: FM\n"),
        S_OK);
    EXPECT_EQ(Slot(0), "FM 90500 News");
    EXPECT_EQ(Slot(2), "FM 99100 Jazz");
    EXPECT_EQ(Slot(1), "FM 88100 Far") << "an index that is no slot takes the lowest free one";
    EXPECT_EQ(Slot(3), "AM 580 Talk") << "a taken slot sends the preset to the lowest free one";
    EXPECT_EQ(Slot(4), "-") << "a group of two items is skipped";
    EXPECT_FALSE(prefs.HasKey("FM_Presets"));
    EXPECT_FALSE(prefs.HasKey("AM_Presets"));
    EXPECT_NE(File().find("FM_Presets"), std::string::npos) << "removed in memory only";

    ASSERT_EQ(prefs.Save(), S_OK);
    // The save makes the move permanent: the two old keys disappear and one Presets line, in slot
    // order and with a band in each group, takes their place.
    const std::string saved = File();
    EXPECT_EQ(saved.find("FM_Presets"), std::string::npos);
    EXPECT_EQ(saved.find("AM_Presets"), std::string::npos);
    EXPECT_NE(
        saved.find("Presets: ((0, 90500, FM, \"News\") (1, 88100, FM, \"Far\") (2, 99100, FM, \"Jazz\") "
                   "(3, 580, AM, \"Talk\") )\r\n"),
        std::string::npos)
        << saved;
}

TEST_F(PreferencesTest, OlderListDropsPresetsWhenEverySlotIsTaken)
{
    std::string list = "(";
    // All 18 presets ask for slots 0 to 2. S0 to S2 get them, S3 asks for 0 and goes to 3, and so
    // on up to S15 at 88000 + 1500 = 89500 in slot 15. Nothing is free for S16 and S17, so they
    // are dropped without failing the load.
    for (int i = 0; i < 18; ++i) {
        list += "(";
        list += std::to_string(i % 3) + ", " + std::to_string(88000 + i * 100) + ", \"S" + std::to_string(i) +
                "\") ";
    }
    ASSERT_EQ(LoadFile("FM_Presets: " + list + ")\n"), S_OK);
    EXPECT_EQ(Slot(0), "FM 88000 S0");
    EXPECT_EQ(Slot(3), "FM 88300 S3");
    EXPECT_EQ(Slot(15), "FM 89500 S15");
    EXPECT_EQ(prefs.GetPreset(16), nullptr);
}

TEST_F(PreferencesTest, MissingCustomFormatsGivesTheBuiltInOnes)
{
    // The file has settings but no format list, and that absence alone brings in the built-in
    // formats. Their order is checked too, because Save writes them out in it.
    ASSERT_EQ(LoadFile("LastBand: FM\n"), S_OK);
    ASSERT_EQ(prefs.GetFormats().size(), 10u);
    EXPECT_EQ(prefs.GetFormats()[0].mnemonic, "Good (WMA 64 kbps)");
    EXPECT_EQ(prefs.GetFormats()[2].description, "128 kbps, 48 kHz, stereo CBR");
    // The open formats follow the four of the first version.
    EXPECT_EQ(prefs.GetFormats()[3].description, "WAV Format");
    EXPECT_EQ(prefs.GetFormats()[4].mnemonic, "FLAC (Lossless)");
    EXPECT_EQ(prefs.GetFormats()[9].description, "MP3 192 kbps, 44 kHz, stereo CBR");
    ASSERT_EQ(prefs.Save(), S_OK);
    EXPECT_NE(File().find("CustomFormats: ((\"Good (WMA 64 kbps)\", \" 64 kbps, 44 kHz, stereo CBR\") "),
              std::string::npos);
}

TEST_F(PreferencesTest, CustomFormatsWithOnlyAUserFormatReplaceTheBuiltIns)
{
    // One usable group is enough for the list to count as the user's own, so the built-in formats
    // are not added to it.
    ASSERT_EQ(LoadFile("CustomFormats: ((\"Mine\", \"WAV Format\") (\"Half\") )\n"), S_OK);
    ASSERT_EQ(prefs.GetFormats().size(), 1u) << "groups with fewer than two items are skipped";
    EXPECT_EQ(prefs.GetFormatDescription("Mine"), "WAV Format");
    EXPECT_EQ(prefs.GetFormatDescription("Good (WMA 64 kbps)"), "");
}

TEST_F(PreferencesTest, FormatListOperations)
{
    // Without a load the list starts empty, with no built-in formats. The second "A" is ignored
    // and does not replace the first, so the description stays "one". Removing "A" leaves "a"
    // alone.
    prefs.AddFormat("A", "one");
    prefs.AddFormat("B", "two");
    prefs.AddFormat("A", "three");
    prefs.AddFormat("a", "four");
    EXPECT_EQ(prefs.GetFormatDescription("A"), "one");
    prefs.RemoveFormat("A");
    ASSERT_EQ(prefs.GetFormats().size(), 2u);
    EXPECT_EQ(prefs.GetFormats()[0].mnemonic, "B");
    EXPECT_EQ(prefs.GetFormats()[1].mnemonic, "a") << "names compare case-sensitively";
    EXPECT_EQ(prefs.FormatFormats(), "((\"B\", \"two\") (\"a\", \"four\") )");
}

TEST_F(PreferencesTest, BadLinesCostOnlyThemselves)
{
    // Two lines are bad, one without a colon and one with a key of 3000 characters. Good lines
    // stand before, between and after them, which shows that reading goes on past each bad one.
    const std::string original = "CustomFormats: ((\"Mine\", \"WAV Format\") )\n"
                                 "Presets: ((0, 90500, FM, \"News\") )\n"
                                 "no colon here\n"
                                 "BroadcastPort: 8000\n" +
                                 std::string(3000, 'x') +
                                 ": long\n"
                                 "MyMusicDir: /data/music\n"
                                 "LastFMFreq: (101100, 0)\n";
    EXPECT_EQ(LoadFile(original), E_FAIL) << "the caller still learns of the damage";
    // E_FAIL does not make the object unusable: it holds the good lines, and saving writes only
    // those. The original text is kept beside it under .bad, and the next load returns S_OK.
    ASSERT_EQ(prefs.Save(), S_OK);
    EXPECT_EQ(test::ReadFile(file + ".bad"), original);

    ASSERT_EQ(prefs.LoadPreferences(), S_OK);
    ASSERT_NE(prefs.GetPreset(0), nullptr);
    EXPECT_EQ(prefs.GetPreset(0)->mnemonic, "News");
    ASSERT_EQ(prefs.GetFormats().size(), 1u);
    EXPECT_EQ(prefs.GetFormats()[0].mnemonic, "Mine");
    EXPECT_EQ(prefs.GetBroadcastPort(), 8000);
    EXPECT_EQ(prefs.GetMyMusicDir(), "/data/music");
    int frequency = 0, preset = -1;
    prefs.GetLastFreq(kBandFM, frequency, preset);
    EXPECT_EQ(frequency, 101100);
    EXPECT_EQ(File().find("no colon here"), std::string::npos);
}

TEST_F(PreferencesTest, DamagedFormatListGivesTheBuiltInFormats)
{
    // An unclosed quote, a group with a name only, an empty list and plain text all yield no
    // usable format. The fault lies in the value and not in the line, so the load returns S_OK,
    // unlike with a line that has no colon.
    for (const char* value : {"(\"unbalanced", "((\"only a name\") )", "()", "garbage"}) {
        SCOPED_TRACE(value);
        ASSERT_EQ(LoadFile(std::string("CustomFormats: ") + value + "\n"), S_OK);
        ASSERT_EQ(prefs.GetFormats().size(), CPreferences::BuiltInFormats().size());
        EXPECT_EQ(prefs.GetFormats()[0].mnemonic, "Good (WMA 64 kbps)");
    }
}

TEST_F(PreferencesTest, ClearDropsPresetsAndFormats)
{
    ASSERT_EQ(prefs.LoadPreferences(), S_OK);
    prefs.SetPreset(1, kBandFM, 90500, "x");
    // Clear leaves the object truly empty. The built-in formats come from loading, so they are
    // gone as well until the next load.
    prefs.Clear();
    EXPECT_EQ(prefs.GetPreset(1), nullptr);
    EXPECT_TRUE(prefs.GetFormats().empty());
    EXPECT_TRUE(prefs.GetEntries().empty());
}

TEST_F(PreferencesTest, UnusableDataFolderFallsBackToTheCurrentFolder)
{
    // A plain file stands where a directory is needed, so the data folder cannot be made below it.
    test::WriteFile(home / "config", "not a folder");
    test::TempDir cwd;
    const auto old = std::filesystem::current_path();
    // The current folder belongs to the whole process. It is put back before the first
    // expectation, so neither a failed check nor the removal of the temporary folder can affect
    // later tests.
    std::filesystem::current_path(cwd.path());
    const HResult result = prefs.LoadPreferences();
    std::filesystem::current_path(old);
    EXPECT_EQ(result, S_OK);
    // The path is relative now, so the file is read through cwd afterwards, when the process has
    // already moved back.
    EXPECT_EQ(prefs.GetPath(), "Preferences.ini");
    EXPECT_NE(test::ReadFile(cwd / "Preferences.ini").find("LastBand: FM\r\n"), std::string::npos);
}

} // namespace
} // namespace korvo
