// The Icecast password in a real Secret Service (GNOME Keyring on a private
// bus): stored there and not in a file, readable by libsecret's own client
// and the other way round, moved there from the file an older Korvo wrote,
// and back in the private file when the keyring is gone.
#include "settings/IcecastPassword.h"
#include "settings/SecretFile.h"
#include "tests/settings/PrivateKeyring.h"
#include "tests/settings/SettingsFixture.h"

#include <filesystem>
#include <sys/stat.h>

namespace korvo::test {
namespace {

constexpr const char* kItem = "icecast-source";

class SecretServiceTest : public SettingsHome {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(keyring.Start(why)) << why;
        bus.emplace("DBUS_SESSION_BUS_ADDRESS", keyring.Address());
    }

    bool FileExists() const { return std::filesystem::exists(IcecastPasswordPath().value_or("")); }

    PrivateKeyring keyring{home / "keyring"};
    std::optional<ScopedEnv> bus;
};

TEST_F(SecretServiceTest, TheKeyringHoldsThePasswordAndNoFileDoes)
{
    ASSERT_TRUE(SaveIcecastPassword("s3cret pass"));
    EXPECT_FALSE(FileExists());
    EXPECT_EQ("s3cret pass", keyring.Lookup(kItem).value_or("(none)"));
    EXPECT_EQ("s3cret pass", LoadIcecastPassword().value_or("(none)"));

    // Saved again, the one item is replaced.
    ASSERT_TRUE(SaveIcecastPassword("another"));
    EXPECT_EQ("another", keyring.Lookup(kItem).value_or("(none)"));
    EXPECT_EQ("another", LoadIcecastPassword().value_or("(none)"));

    EXPECT_TRUE(ForgetIcecastPassword());
    EXPECT_FALSE(keyring.Lookup(kItem));
    EXPECT_FALSE(LoadIcecastPassword());
    EXPECT_TRUE(ForgetIcecastPassword()); // nothing left to forget is fine
}

TEST_F(SecretServiceTest, APasswordAnotherLibsecretClientStoredIsRead)
{
    ASSERT_TRUE(keyring.StoreWithLibsecret(kItem, "typed elsewhere"));
    EXPECT_EQ("typed elsewhere", LoadIcecastPassword().value_or("(none)"));
}

TEST_F(SecretServiceTest, ThePasswordFileOfAnEarlierStartMovesIntoTheKeyring)
{
    ASSERT_TRUE(SaveIcecastPasswordFile("from before"));
    EXPECT_EQ("from before", LoadIcecastPassword().value_or("(none)"));
    EXPECT_FALSE(FileExists());
    EXPECT_EQ("from before", keyring.Lookup(kItem).value_or("(none)"));
    EXPECT_EQ("from before", LoadIcecastPassword().value_or("(none)"));
}

TEST_F(SecretServiceTest, WithoutTheKeyringThePrivateFileTakesThePassword)
{
    ASSERT_TRUE(SaveIcecastPassword("in the keyring"));
    keyring.StopKeyring(); // the bus stays, nobody serves the secrets on it
    ASSERT_TRUE(SaveIcecastPassword("in the file"));
    ASSERT_TRUE(FileExists());
    struct stat info {};
    ASSERT_EQ(0, ::stat(IcecastPasswordPath()->c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    EXPECT_EQ("in the file", LoadIcecastPassword().value_or("(none)"));

    keyring.Stop(); // and without any bus
    EXPECT_EQ("in the file", LoadIcecastPassword().value_or("(none)"));
}

} // namespace
} // namespace korvo::test
