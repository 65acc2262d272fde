// The Icecast password's own file: only its owner can read it whatever the
// umask, it never reaches Preferences.ini, and a file others could read is
// not trusted.
#include "settings/SecretFile.h"

#include "settings/Preferences.h"
#include "tests/settings/SettingsFixture.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace korvo::test {
namespace {

class SecretFileTest : public SettingsHome {};

TEST_F(SecretFileTest, ThePasswordIsReadableOnlyByItsOwnerAndStaysOutOfThePreferences)
{
    const mode_t umask = ::umask(0);
    const bool saved = SaveIcecastPassword("s3cret pass");
    ::umask(umask);
    ASSERT_TRUE(saved);
    const std::string path = folder + "/IcecastPassword";
    ASSERT_EQ(path, IcecastPasswordPath().value_or(""));
    struct stat info {};
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    EXPECT_EQ("s3cret pass", LoadIcecastPassword().value_or(""));

    ASSERT_TRUE(SaveIcecastPassword("another"));
    EXPECT_EQ("another", LoadIcecastPassword().value_or(""));
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));

    CPreferences prefs;
    prefs.Save();
    std::stringstream ini;
    ini << std::ifstream(folder + "/Preferences.ini").rdbuf();
    EXPECT_EQ(std::string::npos, ini.str().find("another"));

    EXPECT_TRUE(ForgetIcecastPassword());
    EXPECT_FALSE(LoadIcecastPassword());
    EXPECT_TRUE(ForgetIcecastPassword()); // nothing left to forget is fine
}

TEST_F(SecretFileTest, AFileOthersCanReadIsNotTrusted)
{
    ASSERT_TRUE(SaveIcecastPassword("s3cret"));
    const std::string path = folder + "/IcecastPassword";
    ASSERT_EQ(0, ::chmod(path.c_str(), 0644));
    EXPECT_FALSE(LoadIcecastPassword());
    // A link in its place is not followed.
    ASSERT_EQ(0, ::unlink(path.c_str()));
    WriteSettings("elsewhere", "x");
    ::chmod((folder + "/elsewhere").c_str(), 0600);
    std::filesystem::create_symlink(folder + "/elsewhere", path);
    EXPECT_FALSE(LoadIcecastPassword());
}

} // namespace
} // namespace korvo::test
