#pragma once

#include "platform/NamedMutex.h"

#include <cstdlib>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace korvo::test {

// Another process holding a named mutex: a child takes it, tells the parent
// and waits until the parent lets it go.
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
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool acquired() const { return acquired_; }
    // The holder dies without letting go; the kernel drops its lock.
    void kill()
    {
        if (pid_ > 0)
            ::kill(pid_, SIGKILL);
        stop();
    }
    void stop()
    {
        if (quit_ >= 0) {
            ::close(quit_);
            quit_ = -1;
        }
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int quit_ = -1;
    bool acquired_ = false;
};

} // namespace korvo::test
