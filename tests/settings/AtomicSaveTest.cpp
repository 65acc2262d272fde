/*
 * Checks that a failing save of an ini store leaves the folder as it was, with the old bytes in
 * place and no leftover temporary file. Several tests start from LoadOld, which puts a short file
 * on disk and different content in memory, so a save that got through would show in the bytes. The
 * failure tests break a different step, such as creating the temporary file, writing it or
 * renaming it, and then compare the result, the old content and the folder listing. The others
 * cover what a successful save must preserve: a symbolic link and the permission bits.
 */
#include "settings/IniFile.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvo {
namespace {

namespace fs = std::filesystem;

// The directory iterator gives names in no fixed order, so they are sorted to compare with a
// literal list. A leftover temporary file shows up as an extra name, even a hidden one.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A store holding one old file on disk and new content in memory, so each
// test can make the save fail in its own way and check what is left.
class AtomicSaveTest : public ::testing::Test {
protected:
    // The twenty entries come to 970 bytes when written (ten lines of 48 and ten of 49), far above
    // the 100 bytes that the write error test allows.
    void LoadOld(const std::string& path)
    {
        test::WriteFile(path, kOld);
        ASSERT_EQ(ini.Load(path), S_OK);
        for (int i = 0; i < 20; ++i)
            ini.SetString("Key" + std::to_string(i), std::string(40, 'n'));
    }

    // Ends in CR LF like the lines the store writes, so the symbolic link test can expect this
    // line back unchanged.
    static constexpr const char* kOld = "Old: content\r\n";
    test::TempDir dir;
    CIniFile ini;
};

TEST_F(AtomicSaveTest, SuccessfulSaveLeavesOnlyTheFile)
{
    const std::string path = dir / "Preferences.ini";
    LoadOld(path);
    ASSERT_EQ(ini.Save(), S_OK);
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"Preferences.ini"});
    EXPECT_NE(test::ReadFile(path).find("Key19: nnnn"), std::string::npos);
}

TEST_F(AtomicSaveTest, FolderThatIsAFileFails)
{
    // A regular file in the middle of a path makes every lookup below it fail, so neither the load
    // nor the save can create anything.
    test::WriteFile(dir / "plain", "x");
    ini.Add("A", "1");
    EXPECT_EQ(ini.Load(dir / "plain/Preferences.ini"), E_FAIL);
    EXPECT_EQ(ini.Save(), E_FAIL);
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"plain"});
}

TEST_F(AtomicSaveTest, TemporaryFileThatCannotBeCreatedKeepsOldFile)
{
    // The name leaves no room for the temporary file's longer name, which
    // fails even for root.
    const std::string name(250, 'p');
    // 250 bytes still fit the usual limit of 255 for one name, so the old file itself can be
    // created.
    const std::string path = dir / name;
    LoadOld(path);
    const auto entriesBefore = ini.GetEntries().size();
    EXPECT_EQ(ini.Save(), E_FAIL);
    EXPECT_EQ(test::ReadFile(path), kOld);
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{name});
    EXPECT_EQ(ini.GetEntries().size(), entriesBefore) << "the store keeps what it holds";
}

TEST_F(AtomicSaveTest, WriteErrorKeepsOldFileAndRemovesTemporary)
{
    const std::string path = dir / "Schedule.ini";
    LoadOld(path);
    // A file size limit makes the write fail like a full disk, even for root.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered. With the hard limit untouched, the process may raise it
    // again without being root.
    rlimit small = old;
    small.rlim_cur = 100;
    // The default action of SIGXFSZ ends the process. Ignored, it lets the write return an error
    // that the save can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after limit and signal are restored, because both apply
    // to the whole process, including any file the test output goes to.
    const HResult result = ini.Save();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(test::ReadFile(path), kOld);
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"Schedule.ini"});
    EXPECT_EQ(ini.Save(), S_OK) << "a later save with room succeeds";
}

TEST_F(AtomicSaveTest, FailedRenameKeepsWhatIsThereAndRemovesTemporary)
{
    // A folder with content where the file should be: the rename over it fails.
    const std::string path = dir / "Preferences.ini";
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    // The content makes the folder non-empty, so it could not be removed by a plain rmdir either.
    test::WriteFile(path + "/inside", "kept");
    EXPECT_EQ(ini.Load(path), E_FAIL);
    ini.Add("A", "1");
    EXPECT_EQ(ini.Save(), E_FAIL);
    EXPECT_EQ(test::ReadFile(path + "/inside"), "kept");
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"Preferences.ini"});
}

TEST_F(AtomicSaveTest, ReadOnlyFolderKeepsOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const std::string sub = dir / "ro";
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    // The load has to come before the chmod, since LoadOld creates the file in this folder. Mode
    // 0500 then still allows reading but no new names, and write permission returns before the
    // checks so the folder can be emptied again.
    LoadOld(sub + "/Preferences.ini");
    ::chmod(sub.c_str(), 0500);
    EXPECT_EQ(ini.Save(), E_FAIL);
    ::chmod(sub.c_str(), 0700);
    EXPECT_EQ(test::ReadFile(sub + "/Preferences.ini"), kOld);
    EXPECT_EQ(NamesIn(sub), std::vector<std::string>{"Preferences.ini"});
}

TEST_F(AtomicSaveTest, SymbolicLinkStaysAndItsTargetIsReplaced)
{
    const std::string real = dir / "real.ini";
    const std::string link = dir / "Preferences.ini";
    test::WriteFile(real, kOld);
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    ASSERT_EQ(ini.Load(link), S_OK);
    ini.SetString("New", "1");
    ASSERT_EQ(ini.Save(), S_OK);
    // A rename onto the link's own name would leave a plain file here; is_symlink looks at the
    // link itself and would notice.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::ReadFile(real), "New: 1\r\nOld: content\r\n");
    EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"Preferences.ini", "real.ini"}));
}

TEST_F(AtomicSaveTest, ExistingFileKeepsItsPermissions)
{
    const std::string path = dir / "Preferences.ini";
    LoadOld(path);
    // Set explicitly so the expected mode does not depend on the umask. A newly created file would
    // not have this mode by itself, so the save has to carry it over.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(ini.Save(), S_OK);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

} // namespace
} // namespace korvo
