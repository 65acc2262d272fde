// The format, codec, preset and location lists, as plain entries and in
// combo boxes.
#include "app/RecordLocation.h"
#include "audio/FormatList.h"
#include "audio/OpenFormats.h"
#include "settings/Preferences.h"
#include "ui/panels/LocationCombo.h"
#include "ui/panels/SelectorCombos.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace korvo {
namespace {

// Gives the entries as shown, from top to bottom, so a test can compare the whole list and its
// order at once.
std::vector<std::string> Texts(const QComboBox& combo)
{
    std::vector<std::string> texts;
    for (int i = 0; i < combo.count(); ++i)
        texts.push_back(combo.itemText(i).toStdString());
    return texts;
}

class SelectorListsTest : public ::testing::Test {
protected:
    // The function refers to this fixture's engineFormats and gives pointers to its entries. Tests
    // can therefore compare a combo entry's codec by address.
    FormatLookup Lookup()
    {
        return [this](const std::string& description) { return engineFormats.Find(description); };
    }

    CFormatList engineFormats; // the engine's own codec settings
    CPreferences preferences;
    QComboBox combo;
};

TEST_F(SelectorListsTest, FormatListWithCommandsShowsTheBuiltInFormatsAfterTheCommands)
{
    FillFormatCombo(combo, CPreferences::BuiltInFormats(), Lookup(), true);

    EXPECT_EQ(Texts(combo),
              (std::vector<std::string>{"New Format", "Remove Format", "Good (WMA 64 kbps)",
                                        "Better (WMA 96 kbps)", "Best (WMA 128 kbps)", "WAV (Uncompressed)",
                                        "FLAC (Lossless)", "Opus 64 kbps", "Opus 96 kbps", "Opus 128 kbps",
                                        "MP3 128 kbps", "MP3 192 kbps"}));
    // The two commands carry no codec. They also move the formats down by two, so index 3 is the
    // second format and index 5 the fourth, WAV.
    EXPECT_EQ(CodecAt(combo, 0), nullptr);
    EXPECT_EQ(CodecAt(combo, 1), nullptr);
    // The leading space is part of the description; the search text has to have it too.
    EXPECT_EQ(CodecAt(combo, 3), engineFormats.Find(" 96 kbps, 44 kHz, stereo CBR"));
    EXPECT_EQ(CodecAt(combo, 5), engineFormats.First());
}

TEST_F(SelectorListsTest, FormatTheEngineDoesNotKnowIsLeftOutAndTheRestStayInOrder)
{
    // A and E name the same codec and both are listed, so entries are not merged. Dropping Unknown
    // moves C from index 2 to index 1, and its codec has to move with it.
    const std::vector<RecordFormat> formats = {{"A", "WAV Format"},
                                               {"Unknown", "999 kbps, 96 kHz, stereo CBR"},
                                               {"C", " 64 kbps, 44 kHz, mono CBR"},
                                               {"D", "128 kbps, 48 kHz, stereo CBR"},
                                               {"E", "WAV Format"}};
    FillFormatCombo(combo, formats, Lookup(), false);

    EXPECT_EQ(Texts(combo), (std::vector<std::string>{"A", "C", "D", "E"}));
    EXPECT_EQ(CodecAt(combo, 1)->description, " 64 kbps, 44 kHz, mono CBR");
}

TEST_F(SelectorListsTest, FillingAgainEmptiesTheFormatListFirst)
{
    combo.addItem("stale");
    FillFormatCombo(combo, CPreferences::BuiltInFormats(), Lookup(), false);
    // The second fill shows that the list does not double; the stale entry shows that foreign
    // entries go as well.
    FillFormatCombo(combo, CPreferences::BuiltInFormats(), Lookup(), false);
    EXPECT_EQ(combo.count(), static_cast<int>(CPreferences::BuiltInFormats().size()));
}

TEST_F(SelectorListsTest, FormatSearchFallsBackToTheFirstFormatAfterTheCommands)
{
    FillFormatCombo(combo, CPreferences::BuiltInFormats(), Lookup(), true);
    EXPECT_EQ(FindFormatIndex(engineFormats.Find("128 kbps, 48 kHz, stereo CBR"), combo), 4);
    EXPECT_EQ(FindFormatIndex(nullptr, combo), 2); // never a command entry
    // The engine knows this codec, but no built-in format uses it, so the result is the same as
    // for a null codec.
    EXPECT_EQ(FindFormatIndex(engineFormats.Find(" 32 kbps, 44 kHz, mono CBR"), combo), 2);

    FillFormatCombo(combo, CPreferences::BuiltInFormats(), Lookup(), false);
    // The fallback is index 2 without commands as well, where it is the third format, "Best (WMA
    // 128 kbps)".
    EXPECT_EQ(FindFormatIndex(engineFormats.Find(" 32 kbps, 44 kHz, mono CBR"), combo), 2);
    EXPECT_EQ(FindFormatIndex(engineFormats.First(), combo), 3);
}

TEST_F(SelectorListsTest, CodecListAppendsEveryEngineFormatWithoutEmptyingTheList)
{
    // Two codecs are given, but the list starts with "WAV Format". First()->next is therefore the
    // 64 kbps entry, which lands at index 2 behind "kept" and WAV.
    CFormatList twoCodecs({{64000, 44100, 2}, {32000, 44100, 1}});
    combo.addItem("kept");
    FillCodecCombo(combo, twoCodecs.First());

    std::vector<std::string> expected{"kept", "WAV Format", " 64 kbps, 44 kHz, stereo CBR",
                                      " 32 kbps, 44 kHz, mono CBR"};
    // The open formats follow the engine's own. Taking them from OpenFormats() keeps the test
    // right when that list changes.
    for (const OpenFormat& open : OpenFormats())
        expected.push_back(open.description);
    EXPECT_EQ(Texts(combo), expected);
    EXPECT_EQ(CodecAt(combo, 2), twoCodecs.First()->next);

    QComboBox empty;
    // A null start adds nothing, not even the open formats.
    FillCodecCombo(empty, nullptr);
    EXPECT_EQ(empty.count(), 0);
}

class PresetListTest : public SelectorListsTest {
protected:
    // Slots 0 and 5 are filled and slot 3 is set with a frequency of -1, which leaves it out of
    // the lists. The gap makes slot numbers differ from list positions.
    PresetListTest()
    {
        preferences.SetPreset(0, kBandFM, 98700, "Jazz");
        preferences.SetPreset(3, kBandFM, -1, ""); // removed
        preferences.SetPreset(5, kBandAM, 1008, "News");
    }
};

TEST_F(PresetListTest, WithoutCommandsABlankEntryComesFirstAndTheCurrentPresetIsSelected)
{
    // The third argument is a slot, not a position: slot 5 is found at index 2, behind the blank
    // entry and slot 0.
    FillPresetCombo(combo, preferences, 5, false);

    EXPECT_EQ(Texts(combo), (std::vector<std::string>{"", "Jazz ( 98.7 FM)", "News (1008 AM)"}));
    EXPECT_EQ(PresetSlotAt(combo, 0), kNoPresetSlot);
    EXPECT_EQ(PresetSlotAt(combo, 1), 0);
    EXPECT_EQ(PresetSlotAt(combo, 2), 5);
    EXPECT_EQ(combo.currentIndex(), 2);
}

TEST_F(PresetListTest, WithNoPresetTunedTheFirstEntryIsSelected)
{
    FillPresetCombo(combo, preferences, -1, false);
    EXPECT_EQ(combo.currentIndex(), 0);
    // A slot that is not listed selects index 0 even when that is a command; the format search
    // instead skips the commands.
    FillPresetCombo(combo, preferences, 3, true); // the removed slot is not listed
    EXPECT_EQ(combo.currentIndex(), 0);
}

TEST_F(PresetListTest, WithCommandsTheTwoCommandsComeFirstAndARemovedPresetIsAbsent)
{
    FillPresetCombo(combo, preferences, 0, true);

    EXPECT_EQ(Texts(combo),
              (std::vector<std::string>{"New Preset", "Remove Preset", "Jazz ( 98.7 FM)", "News (1008 AM)"}));
    EXPECT_EQ(PresetSlotAt(combo, 1), kNoPresetSlot);
    EXPECT_EQ(combo.currentIndex(), 2);
    // Slot 5 comes after two commands and "Jazz", so it is at index 3. The removed slot 3 gives 0.
    EXPECT_EQ(FindPresetIndex(5, combo), 3);
    EXPECT_EQ(FindPresetIndex(3, combo), 0);
}

TEST(PresetEntriesTest, EmptyPreferencesGiveOnlyTheBlankOrTheCommands)
{
    CPreferences preferences;
    EXPECT_EQ(PresetEntries(preferences, false), (std::vector<PresetEntry>{{"", kNoPresetSlot}}));
    EXPECT_EQ(PresetEntries(preferences, true).size(), 2u);
}

TEST(FindEntryTest, FirstMatchingEntryWins)
{
    CodecFormat a, b;
    // The two nulls stand where commands would be. b is at 3 and 4, and the earlier one is taken.
    EXPECT_EQ(FindFormatEntry(&b, {nullptr, nullptr, &a, &b, &b}), 3);
    EXPECT_EQ(FindPresetEntry(7, {-1, 7, 7}), 1);
    // An empty list also gives 0, so the result alone does not tell a match from no match.
    EXPECT_EQ(FindPresetEntry(7, {}), 0);
}

TEST(LocationComboTest, AppendsTheFourLocationsAndSelectsTheFirst)
{
    QComboBox combo;
    FillLocationCombo(combo);
    EXPECT_EQ(Texts(combo), (std::vector<std::string>{"MyMusic Dir", "Desktop", "Documents", "Browse..."}));
    // The selected index is compared with the location constant, so the music folder has to stay
    // at the position that constant gives.
    EXPECT_EQ(combo.currentIndex(), kRecordToMusicFolder);
}

} // namespace
} // namespace korvo
