/*
 * Checks path status and the lookup of user folders against temporary directories. ScopedEnv
 * points HOME and the XDG variables into such a directory, so the lookups must read the
 * environment when they are called. Tests that depend on missing write permission run their body
 * through RunUnprivileged, which hands back a text that is empty when all went well.
 */
#include "platform/PathStatus.h"
#include "platform/XdgFolders.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo {
namespace {

TEST(PathStatus, FolderAndFileStatusTable)
{
    test::TempDir dir;
    const std::string file = dir / "f.txt";
    test::WriteFile(file, "x");
    EXPECT_EQ(GetFolderStatus(dir / "nothing"), kPathMissing);
    EXPECT_EQ(GetFolderStatus(dir.path()), kPathWritable);
    EXPECT_EQ(GetFolderStatus(file), kPathWrongKind);
    EXPECT_EQ(GetFileStatus(dir / "nothing"), kPathMissing);
    EXPECT_EQ(GetFileStatus(file), kPathWritable);
    EXPECT_EQ(GetFileStatus(dir.path()), kPathWrongKind);
    // An empty path is missing; it does not stand for the current folder.
    EXPECT_EQ(GetFileStatus(""), kPathMissing);
}

// Read-only means "not writable by us": checked by a user whom permissions
// bind, even when the tests run as root.
TEST(PathStatus, NotWritableCountsAsReadOnly)
{
    const std::string problems = test::RunUnprivileged([] {
        test::TempDir dir;
        const std::string file = dir / "ro.txt";
        test::WriteFile(file, "x");
        ::chmod(file.c_str(), 0444);
        const std::string sub = dir / "ro";
        ::mkdir(sub.c_str(), 0555);
        // Findings are collected as text and compared outside, so one run can report both
        // problems.
        std::string found;
        if (GetFileStatus(file) != kPathReadOnly)
            found += "a file without write permission is not read-only; ";
        if (GetFolderStatus(sub) != kPathReadOnly)
            found += "a folder without write permission is not read-only; ";
        return found;
    });
    EXPECT_EQ(problems, "");
}

class DataPathTest : public ::testing::Test {
protected:
    test::TempDir home;
    // Has to follow home, because members are initialised in order and this one uses its path.
    test::ScopedEnv config{"XDG_CONFIG_HOME", home / "config"};
};

TEST_F(DataPathTest, CreatesCompanyAndProductFolders)
{
    // Not even the config folder exists yet, so the call has to create the whole chain of three
    // folders.
    auto path = GetDataFilePath("Belmarc", "Korvo", "Preferences.ini");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, home / "config/Belmarc/Korvo/Preferences.ini");
    EXPECT_EQ(GetFolderStatus(home / "config/Belmarc/Korvo"), kPathWritable);
    EXPECT_EQ(GetFileStatus(*path), kPathMissing); // the file itself is not made
}

TEST_F(DataPathTest, AFileWhereTheFolderShouldBeGivesNone)
{
    ::mkdir((home / "config").c_str(), 0700);
    test::WriteFile(home / "config/Belmarc", "in the way");
    EXPECT_FALSE(GetDataFilePath("Belmarc", "Korvo", "Preferences.ini"));
}

TEST(DataPath, ReadOnlyProductFolderGivesNone)
{
    const std::string problems = test::RunUnprivileged([] {
        test::TempDir home;
        test::ScopedEnv config{"XDG_CONFIG_HOME", home / "config"};
        // This first call also creates the product folder, which the chmod below needs.
        if (!GetDataFilePath("Belmarc", "Korvo", "x"))
            return std::string("no path in a writable folder");
        ::chmod((home / "config/Belmarc/Korvo").c_str(), 0555);
        if (GetDataFilePath("Belmarc", "Korvo", "x"))
            return std::string("a path in a read-only folder");
        return std::string();
    });
    EXPECT_EQ(problems, "");
}

TEST(XdgFolders, UserDirsFileAndFallbacks)
{
    test::TempDir home;
    test::ScopedEnv h{"HOME", home.path()};
    test::ScopedEnv c{"XDG_CONFIG_HOME", home / ".config"};
    // There is no user-dirs file yet, so both answers are the fallback names below HOME.
    EXPECT_EQ(GetMusicFolder(), home / "Music");
    EXPECT_EQ(GetDesktopFolder(), home / "Desktop");
    ::mkdir((home / ".config").c_str(), 0700);
    // One line for each rule: $HOME is expanded, an absolute path is taken without its trailing
    // slash, and a relative path is ignored, which leaves the desktop at its fallback.
    test::WriteFile(home / ".config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                                     "XDG_MUSIC_DIR=\"$HOME/Musik\"\n"
                                                     "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n"
                                                     "XDG_DESKTOP_DIR=\"relative/ignored\"\n");
    EXPECT_EQ(GetMusicFolder(), home / "Musik");
    EXPECT_EQ(GetDocumentsFolder(), "/srv/docs");
    EXPECT_EQ(GetDesktopFolder(), home / "Desktop");
}

TEST(XdgFolders, TempAndRuntimeFolders)
{
    {
        test::ScopedEnv t{"TMPDIR", "/var/tmp"};
        EXPECT_EQ(GetTempFolder(), "/var/tmp");
    }
    // The variable is removed altogether on the next line, so the fallback is tested with no value
    // instead of an empty one.
    test::ScopedEnv r{"XDG_RUNTIME_DIR", ""};
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(GetRuntimeFolder(), "/tmp/korvo-" + std::to_string(::getuid()));
    // The test does not make this folder, so the lookup itself has to provide it.
    EXPECT_EQ(GetFolderStatus(GetRuntimeFolder()), kPathWritable);
}

} // namespace
} // namespace korvo
