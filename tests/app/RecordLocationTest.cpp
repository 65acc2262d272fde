// Recording locations: the music folder made when missing, the XDG folders,
// the save dialog's filters and extension through a scripted Prompter.
#include "app/RecordLocation.h"

#include "audio/CodecFormat.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo::test {
namespace {

class RecordLocationTest : public ::testing::Test {
protected:
    // The result points at this fixture's prompter, so it must not be kept beyond the test.
    RecordLocationContext Context(const std::string& music, int kind = 0)
    {
        return {music, kind, &prompter_};
    }
    TempDir dir_;
    ScriptedPrompter prompter_;
};

TEST_F(RecordLocationTest, AMissingMusicFolderIsCreatedOnceAndReturned)
{
    const std::string music = dir_ / "Music";
    EXPECT_EQ(music, ResolveRecordLocation(kRecordToMusicFolder, Context(music)));
    EXPECT_TRUE(std::filesystem::is_directory(music));
    // The file is a marker: if the second call emptied or remade the folder, its content would be
    // gone.
    WriteFile(music + "/kept.wav", "x");
    EXPECT_EQ(music, ResolveRecordLocation(kRecordToMusicFolder, Context(music)));
    EXPECT_EQ("x", ReadFile(music + "/kept.wav"));
}

TEST_F(RecordLocationTest, AMusicFolderThatCannotHoldRecordingsGivesNoPath)
{
    WriteFile(dir_ / "file", "not a folder");
    const std::string readOnly = dir_ / "locked";
    std::filesystem::create_directory(readOnly);
    ::chmod(readOnly.c_str(), 0500);
    // Four ways a folder can fail, each with its own wording. A missing folder is made only if its
    // parent exists: "Music" in the test above is created, but "no/such/parent" lacks the levels
    // above it as well.
    struct Case {
        std::string folder;
        std::string problem;
    } cases[] = {{dir_ / "file", "The music folder " + dir_ / "file" + " is not a folder"},
                 {dir_ / "no/such/parent",
                  "The music folder " + dir_ / "no/such/parent" + " does not exist and cannot be created"},
                 {"", "No music folder is set"},
                 {"Music", "The music folder Music is not an absolute path"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // ResolveRecordLocation reports failure only as an empty path; the reason for the user
        // comes from the separate call, given the same context.
        EXPECT_EQ("", ResolveRecordLocation(kRecordToMusicFolder, Context(c.folder)));
        EXPECT_EQ(c.problem + "; choose another in the preferences.",
                  WhyRecordLocationUnusable(kRecordToMusicFolder, Context(c.folder)));
    }
    EXPECT_FALSE(std::filesystem::exists("Music")) << "a relative folder is never made";
    // The permission is probed and not assumed, because mode bits do not stop root and the refusal
    // could then not be seen.
    if (::access(readOnly.c_str(), W_OK) != 0) { // root may write anywhere
        EXPECT_EQ("", ResolveRecordLocation(kRecordToMusicFolder, Context(readOnly)));
        EXPECT_EQ("The music folder " + readOnly + " is not writable; choose another in the preferences.",
                  WhyRecordLocationUnusable(kRecordToMusicFolder, Context(readOnly)));
    }
    EXPECT_EQ("", WhyRecordLocationUnusable(kRecordToMusicFolder, Context(dir_.path())));
    EXPECT_EQ("not a folder", ReadFile(dir_ / "file"));
    // The failed attempt must not leave the upper part of the path behind.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "no"));
}

TEST_F(RecordLocationTest, DesktopAndDocumentsComeFromTheUserDirs)
{
    // Both variables are set, so the lookup reads the file written below and not the settings of
    // whoever runs the tests.
    ScopedEnv home("HOME", dir_.path());
    ScopedEnv config("XDG_CONFIG_HOME", dir_ / "config");
    std::filesystem::create_directories(dir_ / "config");
    // $HOME stands literally in the file and has to be expanded by the reader. The German names
    // make sure that the paths come from here: a built-in "Desktop" or "Documents" would fail.
    WriteFile(dir_ / "config/user-dirs.dirs",
              "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(dir_ / "Schreibtisch", ResolveRecordLocation(kRecordToDesktop, Context("")));
    EXPECT_EQ(dir_ / "Dokumente", ResolveRecordLocation(kRecordToDocuments, Context("")));
}

TEST_F(RecordLocationTest, OtherValuesGiveNoPath)
{
    for (int location : {-1, 4, 7})
        EXPECT_EQ("", ResolveRecordLocation(location, Context(dir_.path())));
    // A location that is not known must not fall through to the save dialog.
    EXPECT_TRUE(prompter_.fileRequests.empty());
}

TEST_F(RecordLocationTest, TheSaveDialogOffersTheFiltersAndStartsOnTheCurrentFormat)
{
    // The order of the filters is not the order of the kinds: kind 0 is Wave at index 1 and kind 1
    // is Windows Media at index 0. From 2 to 4 kind and index agree, and other kinds start on
    // "All" without an extension.
    const std::vector<FileFilter> filters = {{"Windows Media", "*.wma"}, {"Wave Files", "*.wav"},
                                             {"FLAC Files", "*.flac"},   {"Ogg Opus Files", "*.opus"},
                                             {"MP3 Files", "*.mp3"},     {"All", "*.*"}};
    struct Case {
        int kind;
        std::string initialFilter;
        std::string extension;
    } cases[] = {{0, "Wave Files", "wav"},
                 {1, "Windows Media", "wma"},
                 {2, "FLAC Files", "flac"},
                 {3, "Ogg Opus Files", "opus"},
                 {4, "MP3 Files", "mp3"},
                 {5, "All", ""},
                 {-1, "All", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Requests pile up in the prompter, so they are cleared for each case to keep the count of
        // one below exact.
        prompter_.fileRequests.clear();
        // No answer is queued, which the scripted prompter treats as a cancelled dialog.
        EXPECT_EQ("",
                  ResolveRecordLocation(kRecordToChosenFile, Context(dir_ / "Music", c.kind))); // cancelled
        ASSERT_EQ(1u, prompter_.fileRequests.size());
        const SaveFileRequest& r = prompter_.fileRequests[0];
        EXPECT_EQ("Korvo Record Location", r.title);
        EXPECT_EQ(filters, r.filters);
        EXPECT_EQ(c.initialFilter, r.filters[static_cast<std::size_t>(r.initialFilter)].name);
        EXPECT_EQ(c.extension, r.defaultExtension);
        EXPECT_EQ(dir_ / "Music", r.initialPath);
        EXPECT_TRUE(r.confirmOverwrite);
        EXPECT_TRUE(r.folderMustExist);
        EXPECT_TRUE(r.refuseReadOnly);
    }
}

TEST_F(RecordLocationTest, AChosenFileIsReturnedWithTheDefaultExtensionWhenItHasNone)
{
    // An extension is added only if the file name has none. "show.mp3" keeps its own even when the
    // format is WAV, the dot in "/music.d" belongs to a folder and does not count, and kind 7 has
    // no extension to add.
    struct Case {
        int kind;
        std::string chosen;
        std::string expected;
    } cases[] = {
        {1, "/music/show", "/music/show.wma"},     {0, "/music/show", "/music/show.wav"},
        {0, "/music/show.mp3", "/music/show.mp3"}, {7, "/music/show", "/music/show"},
        {1, "/music.d/show", "/music.d/show.wma"},
    };
    for (const Case& c : cases) {
        prompter_.fileAnswers.push_back(c.chosen);
        EXPECT_EQ(c.expected, ResolveRecordLocation(kRecordToChosenFile, Context(dir_.path(), c.kind)));
    }
    // Without anyone to ask there is no file.
    EXPECT_EQ("", ResolveRecordLocation(kRecordToChosenFile, {dir_.path(), 0, nullptr}));
}

TEST_F(RecordLocationTest, PickersLeaveThePathAloneWhenCancelled)
{
    std::string path = "/start/here";
    // The path goes in as the starting place and comes back as the choice, so a cancelled picker
    // must return false and leave it as it was.
    EXPECT_FALSE(BrowseForFile(prompter_, "Pick", path, 1));
    EXPECT_EQ("/start/here", path);
    EXPECT_FALSE(BrowseForFolder(prompter_, "Folder", path));
    EXPECT_EQ("/start/here", path);
    // Only the folder picker is counted here; the file picker before it leaves no folder request.
    ASSERT_EQ(1u, prompter_.folderRequests.size());
    EXPECT_EQ("Folder", prompter_.folderRequests[0].first);
    EXPECT_EQ("/start/here", prompter_.folderRequests[0].second);

    prompter_.folderAnswers.push_back(std::string("/chosen"));
    EXPECT_TRUE(BrowseForFolder(prompter_, "Folder", path));
    EXPECT_EQ("/chosen", path);
}

TEST(DefaultExtensionTest, FollowsTheFormatKind)
{
    EXPECT_EQ("wav", DefaultExtension(0));
    EXPECT_EQ("wma", DefaultExtension(1));
    EXPECT_EQ("flac", DefaultExtension(kFormatKindFlac));
    EXPECT_EQ("opus", DefaultExtension(kFormatKindOpus));
    EXPECT_EQ("mp3", DefaultExtension(kFormatKindMp3));
    // 5 and -1 lie just outside the known kinds on either side and give an empty extension, not a
    // fallback format.
    EXPECT_EQ("", DefaultExtension(5));
    EXPECT_EQ("", DefaultExtension(-1));
    EXPECT_EQ((std::vector<std::string>{"MyMusic Dir", "Desktop", "Documents", "Browse..."}),
              RecordLocationNames());
}

} // namespace
} // namespace korvo::test
