/*
 * Pins down byte for byte what the first load writes when the data folder holds no settings yet. A
 * load alone creates the file: neither test calls a save. CPreferences fills Preferences.ini and
 * CUiState fills Schedule.ini, both in the folder the fixture provides. The text on disk is
 * compared first, then values read through the same object, so file and memory have to agree.
 */
#include "settings/Preferences.h"
#include "settings/UiState.h"
#include "tests/settings/SettingsFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace korvo {
namespace {

// The first start in an empty data folder writes both settings files in
// full at the XDG place.
class FirstStart : public test::SettingsHome {};

// A new default, a changed one or a different line order makes this test fail, and the expected
// text then has to change with it.
TEST_F(FirstStart, WritesPreferencesWithEveryDefault)
{
    CPreferences prefs;
    ASSERT_EQ(prefs.LoadPreferences(), S_OK);
    EXPECT_EQ(prefs.GetPath(), folder + "/Preferences.ini");
    // Lines end in CR LF, and lists keep a space after each group, also before the closing
    // bracket. The music folder differs from run to run, so it is spliced in twice: alone for
    // MyMusicDir, and with /Radio.wma for RecordDir.
    EXPECT_EQ(test::ReadFile(folder + "/Preferences.ini"),
              "CustomFormats: ((\"Good (WMA 64 kbps)\", \" 64 kbps, 44 kHz, stereo CBR\") "
              "(\"Better (WMA 96 kbps)\", \" 96 kbps, 44 kHz, stereo CBR\") "
              "(\"Best (WMA 128 kbps)\", \"128 kbps, 48 kHz, stereo CBR\") "
              "(\"WAV (Uncompressed)\", \"WAV Format\") "
              "(\"FLAC (Lossless)\", \"FLAC Format (lossless)\") "
              "(\"Opus 64 kbps\", \"Ogg Opus  64 kbps, 48 kHz, stereo\") "
              "(\"Opus 96 kbps\", \"Ogg Opus  96 kbps, 48 kHz, stereo\") "
              "(\"Opus 128 kbps\", \"Ogg Opus 128 kbps, 48 kHz, stereo\") "
              "(\"MP3 128 kbps\", \"MP3 128 kbps, 44 kHz, stereo CBR\") "
              "(\"MP3 192 kbps\", \"MP3 192 kbps, 44 kHz, stereo CBR\") )\r\n"
              "BkColor: 0\r\n"
              "InstRecordLoc: 0\r\n"
              "InstRecordFmt: Better (WMA 96 kbps)\r\n"
              "InstRecSrc: 0\r\n"
              "FMFreqPref: 2\r\n"
              "TimeShiftCompressionQuality: 3\r\n"
              "TimeShiftBufferSize: 10240\r\n"
              "FineTune: 50\r\n"
              "LastSearchThresh: 1\r\n"
              "BroadcastPort: 1703\r\n"
              "MyMusicDir: " +
                  music +
                  "\r\n"
                  "RecordDir: " +
                  music +
                  "/Radio.wma\r\n"
                  "ScanDetentPeriod: 3.000000\r\n"
                  "LastBal: 0\r\n"
                  "LastVol: -10\r\n"
                  "Presets: ()\r\n"
                  "LastAMFreq: (580, -1)\r\n"
                  "LastFMFreq: (90500, -1)\r\n"
                  "LastBand: FM\r\n");
    EXPECT_EQ(prefs.GetFormats().size(), CPreferences::BuiltInFormats().size())
        << "the built-in formats are not doubled";
}

// The window state has its own class and file, so this load needs no CPreferences beside it.
TEST_F(FirstStart, WritesScheduleWithTheWindowState)
{
    CUiState state;
    ASSERT_EQ(state.LoadUiState(), S_OK);
    EXPECT_EQ(state.GetPath(), folder + "/Schedule.ini");
    EXPECT_EQ(test::ReadFile(folder + "/Schedule.ini"),
              "ColumnWidths: (200, 100, 65, 150, 48, 38, 60, 200)\r\n"
              "LargeGUI: 0\r\n"
              "TimeShiftRecord: 0\r\n"
              "DrawerOpen: 0\r\n"
              "RecWindowPosition: ( 10, 50, 10, 100)\r\n"
              "WindowPosition: ( 50, 50, 100, 100)\r\n");
    // The four numbers keep their order between file and WindowRect: "( 10, 50, 10, 100)" is {10,
    // 50, 10, 100}. The two windows have different defaults, which shows up a swap of their keys.
    EXPECT_EQ(state.GetWindowPosition(), (WindowRect{50, 50, 100, 100}));
    EXPECT_EQ(state.GetRecWindowPosition(), (WindowRect{10, 50, 10, 100}));
}

} // namespace
} // namespace korvo
