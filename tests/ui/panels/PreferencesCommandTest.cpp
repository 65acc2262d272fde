#include "ui/panels/PreferencesCommand.h"

#include "settings/Preferences.h"
#include "settings/SecretFile.h"
#include "settings/UiState.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TempDir.h"
#include "ui/panels/PreferencesRules.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace korvo {
namespace {

// Records what the command asks of the controller, in order.
class RecordingHost final : public IPreferencesHost {
public:
    std::vector<std::string> calls;
    // Differs from the 0 that Close leaves behind, so a volume read too late would show up in the
    // log.
    std::int32_t volume = -7;
    Band band = kBandFM;

    // The comma operator logs the call first and then returns the volume.
    std::int32_t GetVolume() override { return Log("GetVolume"), volume; }
    void SetVolume(std::int32_t v) override { Log("SetVolume " + std::to_string(v)); }
    void Close() override
    {
        Log("Close");
        volume = 0; // closing resets the engine's volume
    }
    void Open() override { Log("Open"); }
    // Left out of the log, so asking for the band does not disturb the expected sequence.
    Band GetBand() override { return band; }
    void SetBroadcastPort(int port) override { Log("SetBroadcastPort " + std::to_string(port)); }
    void SetRecordFromTimeShift(bool on) override
    {
        Log(std::string("SetRecordFromTimeShift ") + (on ? "1" : "0"));
    }
    void SetTimeShiftQuality(int q) override { Log("SetTimeShiftQuality " + std::to_string(q)); }
    void SetTimeShiftBufferSize(unsigned units) override
    {
        Log("SetTimeShiftBufferSize " + std::to_string(units));
    }
    void SetTimeShift(bool on) override { Log(std::string("SetTimeShift ") + (on ? "1" : "0")); }

    void Log(const std::string& call) { calls.push_back(call); }
};

class PreferencesCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GE(preferences.LoadPreferences(), 0);
        ASSERT_GE(uiState.LoadUiState(), 0);
        // Keeps the command inside the temporary directory. The folder does not exist yet, so
        // accepting the settings has to create it.
        preferences.SetMyMusicDir(home / "Music");
        hooks.applyColorScheme = [this](int scheme) {
            host.Log("ApplyColorScheme " + std::to_string(scheme));
        };
        hooks.updateTuningDisplay = [this] { host.Log("UpdateTuningDisplay"); };
        hooks.updateControlStates = [this] { host.Log("UpdateControlStates"); };
    }

    // The command with a dialog that plays `edits` one showing after another.
    bool Run(std::vector<std::function<bool(PreferencesFields&)>> edits)
    {
        // The counter lives in the closure and starts at 0 for each Run, which is why the lambda
        // is mutable.
        hooks.showDialog = [this, edits, shown = std::size_t{0}](PreferencesFields& fields) mutable {
            shown++;
            // Copied before the edit runs, so this holds what the dialog was given and not what it
            // returned.
            seen.push_back(fields);
            // A showing beyond the last edit counts as Cancel. Without this, a command that keeps
            // refusing its input would show the dialog forever.
            return shown <= edits.size() && edits[shown - 1](fields);
        };
        CPreferencesCommand command(preferences, uiState, host, prompter, hooks);
        return command.Run();
    }

    test::TempDir home;
    test::ScopedEnv config{"XDG_CONFIG_HOME", home / "config"};
    CPreferences preferences;
    CUiState uiState;
    RecordingHost host;
    test::ScriptedPrompter prompter;
    PreferencesCommandHooks hooks;
    std::vector<PreferencesFields> seen;
};

TEST_F(PreferencesCommandTest, FieldsComeFromTheSettings)
{
    uiState.SetTimeShiftRecord(true);
    uiState.SetLargeGUI(true);
    preferences.SetTimeShiftBufferSize(30);
    preferences.SetBkColor(4);
    preferences.SetInstRecordLoc(2);
    preferences.SetInstRecSrc(1);
    CPreferencesCommand command(preferences, uiState, host, prompter, hooks);
    const PreferencesFields fields = command.LoadFields();
    EXPECT_TRUE(fields.useTimeShift);
    EXPECT_TRUE(fields.largeGui);
    EXPECT_EQ(fields.bufferMinutes, 30);
    // Quality, port, FM choice and format were not set above, so these four come from the values
    // that loading an empty configuration leaves.
    EXPECT_EQ(fields.audioQuality, 3);
    EXPECT_EQ(fields.broadcastPort, 1703);
    EXPECT_EQ(fields.fmFrequencies, 2);
    EXPECT_EQ(fields.format, "Better (WMA 96 kbps)");
    EXPECT_EQ(fields.location, 2);
    EXPECT_EQ(fields.colorScheme, 4);
    EXPECT_EQ(fields.instantRecordSource, 0); // always offered as the live audio
    EXPECT_EQ(fields.musicFolder, home / "Music");
}

TEST_F(PreferencesCommandTest, AppliesInOrderAndKeepsTheVolumeAcrossCloseAndOpen)
{
    ASSERT_TRUE(Run({[](PreferencesFields& f) {
        f.colorScheme = 5;
        f.bufferMinutes = 30;
        f.useTimeShift = true;
        f.broadcastPort = 2000;
        return true;
    }}));
    // The volume is read before Close resets it and is set again after Open, hence -7 at the end
    // and not 0. Port and time shift settings are sent while the engine is closed, with quality
    // and size ahead of the switch that turns time shift on.
    const std::vector<std::string> expected{"GetVolume",
                                            "Close",
                                            "SetBroadcastPort 2000",
                                            "SetRecordFromTimeShift 0",
                                            "ApplyColorScheme 5",
                                            "UpdateTuningDisplay",
                                            "SetTimeShiftQuality 3",
                                            "SetTimeShiftBufferSize " +
                                                std::to_string(TimeShiftBufferUnitsFor(30, 3)),
                                            "SetTimeShift 1",
                                            "Open",
                                            "SetVolume -7",
                                            "UpdateControlStates"};
    EXPECT_EQ(host.calls, expected);
    EXPECT_TRUE(std::filesystem::is_directory(home / "Music")); // a missing folder is made
}

TEST_F(PreferencesCommandTest, StoredChoicesReachBothFiles)
{
    ASSERT_TRUE(Run({[this](PreferencesFields& f) {
        f.colorScheme = 5; // Turquois
        f.fmFrequencies = 1;
        f.location = 3;
        f.format = "WAV (Uncompressed)";
        f.largeGui = true;
        f.useTimeShift = true;
        f.musicFolder = home / "Radio";
        return true;
    }}));
    // Fresh objects read the files back, so values that were only changed in memory would not
    // pass.
    CPreferences reread;
    ASSERT_GE(reread.LoadPreferences(), 0);
    EXPECT_EQ(reread.GetBkColor(), 5);
    EXPECT_EQ(reread.GetFMFreqPref(), 1);
    EXPECT_EQ(reread.GetInstRecordLoc(), 3);
    EXPECT_EQ(reread.GetInstRecordFmt(), "WAV (Uncompressed)");
    EXPECT_EQ(reread.GetMyMusicDir(), home / "Radio");
    // No edit touched the quality; it is stored along with the rest.
    EXPECT_EQ(reread.GetTimeShiftCompressionQuality(), 3);
    CUiState rereadUi;
    ASSERT_GE(rereadUi.LoadUiState(), 0);
    // The large layout and the time shift switch are kept in the UI state, the other choices in
    // the preferences.
    EXPECT_TRUE(rereadUi.GetLargeGUI());
    EXPECT_TRUE(rereadUi.GetTimeShiftRecord());
}

// The relay's server goes into the preferences, its password only into its
// own file; a later dialog shows that one is stored, never what it is, and
// leaves it alone unless a new one is typed.
TEST_F(PreferencesCommandTest, TheRelayPasswordIsStoredApartAndNeverShown)
{
    ASSERT_TRUE(Run({[](PreferencesFields& f) {
        EXPECT_EQ("", f.icecastUrl);
        EXPECT_FALSE(f.icecastPasswordStored);
        f.icecastUrl = "icecast://source@radio.lan:8000/korvo.opus";
        f.icecastPassword = "typed-secret";
        return true;
    }}));
    CPreferences reread;
    ASSERT_GE(reread.LoadPreferences(), 0);
    EXPECT_EQ("icecast://source@radio.lan:8000/korvo.opus", reread.GetIcecastUrl());
    EXPECT_EQ("typed-secret", LoadIcecastPassword().value_or(""));
    const std::string ini = test::ReadFile(home / "config/Belmarc/Korvo/Preferences.ini");
    EXPECT_EQ(std::string::npos, ini.find("typed-secret"));

    ASSERT_TRUE(Run({[](PreferencesFields& f) {
        EXPECT_TRUE(f.icecastPasswordStored);
        EXPECT_EQ("", f.icecastPassword);
        return true;
    }}));
    EXPECT_EQ("typed-secret", LoadIcecastPassword().value_or(""));
}

TEST_F(PreferencesCommandTest, AnInvalidMusicFolderIsRefusedAndTheSameFieldsShownAgain)
{
    test::WriteFile(home / "a-file", "not a folder");
    // The first OK is refused because the path is a plain file. The second edit corrects only the
    // folder, so color 3 must have been carried over from the first showing.
    ASSERT_TRUE(Run({[this](PreferencesFields& f) {
                         f.musicFolder = home / "a-file";
                         f.colorScheme = 3;
                         return true;
                     },
                     [this](PreferencesFields& f) {
                         f.musicFolder = home / "Music";
                         return true;
                     }}));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "MyMusic directory is an invalid location.");
    EXPECT_EQ(prompter.messages[0].caption, "Error");
    EXPECT_EQ(prompter.messages[0].icon, MessageIcon::Exclamation);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].musicFolder, home / "a-file"); // what the person typed
    EXPECT_EQ(seen[1].colorScheme, 3);
    // The color from the refused showing is applied once the folder is accepted.
    EXPECT_EQ(preferences.GetBkColor(), 3);
}

TEST_F(PreferencesCommandTest, CancelAfterARefusedFolderChangesNothing)
{
    // The only edit returns OK with an empty folder, which is refused. The second showing finds no
    // edit left and cancels, so Run returns false.
    ASSERT_FALSE(Run({[](PreferencesFields& f) {
        f.musicFolder.clear();
        f.colorScheme = 2;
        return true;
    }}));
    EXPECT_EQ(prompter.messages.size(), 1u);
    // The folder is checked before the engine is touched; otherwise Close would already be in the
    // log.
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(preferences.GetBkColor(), 0);
}

TEST_F(PreferencesCommandTest, TheTuningDisplayFollowsOnlyInFm)
{
    host.band = kBandAM;
    ASSERT_TRUE(Run({[](PreferencesFields&) { return true; }}));
    // Counts this one call only, since an OK without changes still applies the other settings.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "UpdateTuningDisplay"), 0);
}

TEST(PrepareMusicFolder, AcceptsWritableAndCreatableFoldersOnly)
{
    test::TempDir dir;
    EXPECT_TRUE(PrepareMusicFolder(dir.path()));
    // Both missing levels are created, not just the last one.
    EXPECT_TRUE(PrepareMusicFolder(dir / "new/deeper"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "new/deeper"));
    test::WriteFile(dir / "file", "x");
    EXPECT_FALSE(PrepareMusicFolder(dir / "file"));
    // A path that leads through a plain file can never become a directory, so creating it fails.
    EXPECT_FALSE(PrepareMusicFolder(dir / "file/below"));
    EXPECT_FALSE(PrepareMusicFolder(""));
    std::filesystem::create_directory(dir / "locked");
    // The owner may list and enter the folder but not write to it, so existing as a directory is
    // not enough.
    std::filesystem::permissions(dir / "locked",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::access((dir / "locked").c_str(), W_OK) != 0) { // root may write anyway
        EXPECT_FALSE(PrepareMusicFolder(dir / "locked"));
    }
}

} // namespace
} // namespace korvo
