#pragma once

#include <functional>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace korvo::test {

// Runs `body` in a forked child that cannot write where its permissions say
// it may not: when the tests run as root (as in CI), the child first drops
// to the unprivileged user "nobody" (uid and gid 65534, no supplementary
// groups). The body makes whatever files it needs itself (the parent's
// temporary folders are not the child's) and returns what went wrong, empty
// when nothing did. Returns that text, or why the child could not run.
inline std::string RunUnprivileged(const std::function<std::string()>& body)
{
    int out[2];
    if (::pipe(out) != 0)
        return "pipe failed";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "fork failed";
    if (pid == 0) {
        ::close(out[0]);
        std::string result;
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
             ::setresuid(kNobody, kNobody, kNobody) != 0))
            result = "cannot drop to an unprivileged user";
        else
            result = body();
        for (std::size_t done = 0; done < result.size();) {
            const ssize_t n = ::write(out[1], result.data() + done, result.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    std::string result;
    char chunk[256];
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
        result.append(chunk, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the unprivileged child died: " + result;
    return result;
}

} // namespace korvo::test
