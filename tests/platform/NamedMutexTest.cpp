#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/NamedMutex.h"
#include "tests/support/TempDir.h"

namespace korvo {
namespace {

// A child process that takes the lock, tells the parent, and waits to be
// told to exit (or killed).
class LockHolder {
public:
    explicit LockHolder(const std::string& name)
    {
        int ready[2], quit[2];
        if (::pipe(ready) != 0 || ::pipe(quit) != 0)
            std::abort();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(quit[1]);
            NamedMutex m;
            const char ok = m.acquire(name) == S_OK ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            char c;
            (void)!::read(quit[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(quit[0]);
        quit_ = quit[1];
        char ok = 'n';
        (void)!::read(ready[0], &ok, 1);
        ::close(ready[0]);
        acquired_ = ok == 'y';
    }
    ~LockHolder() { stop(); }
    bool acquired() const { return acquired_; }
    void kill()
    {
        ::kill(pid_, SIGKILL);
        reap();
    }
    void stop()
    {
        if (quit_ >= 0) {
            ::close(quit_);
            quit_ = -1;
        }
        reap();
    }

private:
    void reap()
    {
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        if (quit_ >= 0)
            ::close(quit_), quit_ = -1;
    }
    pid_t pid_ = -1;
    int quit_ = -1;
    bool acquired_ = false;
};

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
    EXPECT_EQ(m.acquire("Korvo"), S_OK);
}

TEST_F(NamedMutexTest, KilledHolderReleasesTheLock)
{
    LockHolder other("KorvoApp");
    ASSERT_TRUE(other.acquired());
    other.kill();
    NamedMutex m;
    EXPECT_EQ(m.acquire("KorvoApp"), S_OK);
}

TEST_F(NamedMutexTest, TwoObjectsInOneProcessExcludeEachOtherAndNamesAreIndependent)
{
    NamedMutex a, b, c;
    EXPECT_EQ(a.acquire("Korvo"), S_OK);
    EXPECT_EQ(a.acquire("Korvo"), S_OK);  // already held by this object
    EXPECT_EQ(b.acquire("Korvo"), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(c.acquire("KorvoApp"), S_OK);
    a.release();
    EXPECT_EQ(b.acquire("Korvo"), S_OK);
}

TEST_F(NamedMutexTest, UnusableRuntimeFolderFails)
{
    test::ScopedEnv bad{"XDG_RUNTIME_DIR", runtime / "missing/deeper"};
    NamedMutex m;
    EXPECT_EQ(m.acquire("Korvo"), E_FAIL);
}

}  // namespace
}  // namespace korvo
