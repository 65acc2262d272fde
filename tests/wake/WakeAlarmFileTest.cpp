/*
 * Checks that WriteWakeAlarm replaces the content of an existing node with the time in decimal and
 * a newline, and that it refuses a missing node, a folder and a link. Plain files in a temporary
 * folder take the node's place, so the tests can read back the outcome.
 */
#include "wake/WakeAlarmFile.h"

#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace korvo::wake {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(WriteWakeAlarm, ReplacesWhatTheNodeHeld)
{
    TempDir dir;
    const std::string node = dir / "wakealarm";
    // The old text is longer than either new value, so a write that did not truncate would leave
    // its tail after "1800000000\n".
    WriteFile(node, "1700000000 and more text than a time\n");
    std::string why;
    ASSERT_TRUE(WriteWakeAlarm(node, 1'800'000'000, why)) << why;
    EXPECT_EQ(ReadFile(node), "1800000000\n");
    ASSERT_TRUE(WriteWakeAlarm(node, 0, why)) << why;
    EXPECT_EQ(ReadFile(node), "0\n");
}

TEST(WriteWakeAlarm, FailsWithTheReasonAndCreatesNothing)
{
    TempDir dir;
    const std::string target = dir / "elsewhere";
    WriteFile(target, "kept\n");
    std::filesystem::create_symlink(target, dir / "link");
    struct Case {
        std::string path;
        const char* what;
    };
    const Case cases[] = {
        {dir / "missing", "a node that does not exist"},
        {dir.path(), "a folder"},
        {dir / "link", "a link"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(WriteWakeAlarm(c.path, 1'800'000'000, why)) << c.what;
        EXPECT_NE(why.find(c.path), std::string::npos) << c.what << ": " << why;
    }
    // A refusal must also have no side effect: opening with a create flag would leave "missing"
    // behind, and following the link would overwrite the target.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_EQ(ReadFile(target), "kept\n");
}

} // namespace
} // namespace korvo::wake
