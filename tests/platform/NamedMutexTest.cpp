/*
 * Checks that a named lock excludes other holders, both in another process, played by LockHolder,
 * and in a second object of the same process. Every test has its own runtime folder, so locks held
 * elsewhere cannot disturb it.
 */
#include "platform/NamedMutex.h"

#include "tests/support/LockHolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

using test::LockHolder;

class NamedMutexTest : public ::testing::Test {
protected:
    test::TempDir runtime;
    test::ScopedEnv env{"XDG_RUNTIME_DIR", runtime.path()};
};

TEST_F(NamedMutexTest, SecondHolderInAnotherProcessGetsAlreadyExists)
{
    LockHolder other("Korvo");
    ASSERT_TRUE(other.acquired());
    NamedMutex m;
    EXPECT_EQ(m.acquire("Korvo"), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(m.held());
    other.stop();
    // An object whose attempt was refused can try again.
    EXPECT_EQ(m.acquire("Korvo"), S_OK);
}

TEST_F(NamedMutexTest, KilledHolderReleasesTheLock)
{
    LockHolder other("KorvoApp");
    ASSERT_TRUE(other.acquired());
    other.kill();
    NamedMutex m;
    // A killed process runs no cleanup, so anything it leaves behind must not count as a held
    // lock.
    EXPECT_EQ(m.acquire("KorvoApp"), S_OK);
}

TEST_F(NamedMutexTest, TwoObjectsInOneProcessExcludeEachOtherAndNamesAreIndependent)
{
    NamedMutex a, b, c;
    EXPECT_EQ(a.acquire("Korvo"), S_OK);
    EXPECT_EQ(a.acquire("Korvo"), S_OK); // already held by this object
    EXPECT_EQ(b.acquire("Korvo"), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(c.acquire("KorvoApp"), S_OK);
    a.release();
    // One release is enough although a acquired twice, so acquisitions are not counted.
    EXPECT_EQ(b.acquire("Korvo"), S_OK);
}

TEST_F(NamedMutexTest, UnusableRuntimeFolderFails)
{
    test::ScopedEnv bad{"XDG_RUNTIME_DIR", runtime / "missing/deeper"};
    NamedMutex m;
    EXPECT_EQ(m.acquire("Korvo"), E_FAIL);
}

} // namespace
} // namespace korvo
