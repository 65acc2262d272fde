// The save dialog's rules without a dialog: extensions and path checks.
#include "ui/panels/SaveFileRules.h"

#include "platform/PathStatus.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace korvo {
namespace {

using test::TempDir;

// These tests pin down the rules for a save request as plain function calls: which suffix a file
// name gets, how a filter is worded, and whether a path is acceptable. The path checks share a
// fixture holding a request and a temporary folder, and a test turns one rule off only after
// seeing that rule refuse a path.
TEST(SaveFileRulesTest, FilterExtensionIsTheOneExtensionAPatternNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"*.wma", "wma"}, {"*.wav", "wav"},    {"*.*", ""}, {"*", ""},
        {"*.w?v", ""},    {"*.wav;*.wma", ""}, {"", ""},
    };
    for (const auto& [pattern, extension] : cases)
        EXPECT_EQ(FilterExtension({"x", pattern}), extension) << pattern;
}

TEST(SaveFileRulesTest, SuffixIsTheChosenFiltersElseTheDefault)
{
    // Index 1 gives "wav" from its own pattern. Index 2 is a real filter, but "*.*" names no
    // extension, so it gets the default just as the out-of-range -1 and 9 do.
    SaveFileRequest request;
    request.filters = {{"Windows Media", "*.wma"}, {"Wave Files", "*.wav"}, {"All", "*.*"}};
    request.defaultExtension = "wma";
    EXPECT_EQ(SuffixForFilter(request, 1), "wav");
    EXPECT_EQ(SuffixForFilter(request, 2), "wma");
    EXPECT_EQ(SuffixForFilter(request, -1), "wma");
    EXPECT_EQ(SuffixForFilter(request, 9), "wma");
}

TEST(SaveFileRulesTest, AllFilesMeansEveryFileHere)
{
    EXPECT_EQ(NameFilterText({"All", "*.*"}), "All (*)");
    EXPECT_EQ(NameFilterText({"Wave Files", "*.wav"}), "Wave Files (*.wav)");
}

class CheckSaveFileTest : public ::testing::Test {
protected:
    SaveFileRequest request; // every rule on
    TempDir dir;
};

TEST_F(CheckSaveFileTest, ANewOrExistingWritableFileInAnExistingFolderIsFine)
{
    EXPECT_EQ(CheckSaveFile(request, dir / "new.wav"), SaveFileProblem::None);
    test::WriteFile(dir / "old.wav", "x");
    EXPECT_EQ(CheckSaveFile(request, dir / "old.wav"), SaveFileProblem::None);
}

TEST_F(CheckSaveFileTest, AMissingFolderIsRefusedUnlessTheRequestAllowsIt)
{
    EXPECT_EQ(CheckSaveFile(request, dir / "gone/new.wav"), SaveFileProblem::FolderMissing);
    // A plain file standing where the folder should be counts as a missing folder, not as a
    // problem of its own.
    test::WriteFile(dir / "file", "x");
    EXPECT_EQ(CheckSaveFile(request, dir / "file/new.wav"), SaveFileProblem::FolderMissing);
    request.folderMustExist = false;
    // The read-only rule is still on here, so a folder that does not exist must not be reported as
    // read-only.
    EXPECT_EQ(CheckSaveFile(request, dir / "gone/new.wav"), SaveFileProblem::None);
}

TEST_F(CheckSaveFileTest, AFolderNameIsNoFile)
{
    EXPECT_EQ(CheckSaveFile(request, dir.path()), SaveFileProblem::IsFolder);
}

TEST_F(CheckSaveFileTest, AFileOrFolderWeMayNotWriteIsRefused)
{
    namespace fs = std::filesystem;
    std::string locked = dir / "locked";
    fs::create_directory(locked);
    // The file has to be written before the folder loses its write permission. The folder keeps
    // its execute bit because without it nothing inside could be reached.
    test::WriteFile(locked + "/old.wav", "x");
    fs::permissions(locked + "/old.wav", fs::perms::owner_read);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // Permission bits do not bind root, so the test asks whether the folder really is read-only to
    // this process before relying on it.
    if (GetFolderStatus(locked) == kPathReadOnly) {
        EXPECT_EQ(CheckSaveFile(request, locked + "/old.wav"), SaveFileProblem::ReadOnly);
    } else {
        locked = "/proc/sys"; // root writes anything but a read-only mount
        if (GetFolderStatus(locked) != kPathReadOnly)
            GTEST_SKIP() << "no folder here is read-only to this process";
    }
    EXPECT_EQ(CheckSaveFile(request, locked + "/new.wav"), SaveFileProblem::ReadOnly);
    request.refuseReadOnly = false;
    EXPECT_EQ(CheckSaveFile(request, locked + "/new.wav"), SaveFileProblem::None);
}

TEST(SaveFileProblemTextTest, NamesThePathAndTheReason)
{
    EXPECT_EQ(SaveFileProblemText(SaveFileProblem::None, "/x"), "");
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // the text begins with the path and a line break.
    for (SaveFileProblem p :
         {SaveFileProblem::FolderMissing, SaveFileProblem::ReadOnly, SaveFileProblem::IsFolder})
        EXPECT_EQ(SaveFileProblemText(p, "/x/y.wav").rfind("/x/y.wav\n", 0), 0u);
}

} // namespace
} // namespace korvo
