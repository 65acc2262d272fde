/*
 * Runs a program under test with stdin empty and stdout and stderr on pipes, and collects both as
 * text. The constructor spawns the child; from then on Pump is the one place that reads the pipes,
 * driven by WaitForOutput and Wait until a deadline. An ended pipe has its descriptor set to -1,
 * which later steps take as closed. Wait reaps the child and sets reaped_, after which neither
 * Signal nor the destructor touches the process id.
 */
#include "tests/tools/Subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvo::test {
namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

Subprocess::Subprocess(const std::string& program, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& environment)
{
    int out[2], err[2];
    // Close-on-exec keeps the pipe ends out of the child; the copies dup2 makes at 1 and 2 lose
    // the flag and stay open.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    // The pointers lead into argStrings, which must be complete first: growing it later would move
    // the strings.
    std::vector<char*> argv;
    for (auto& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (const auto& [key, value] : environment)
        envStrings.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid_ = -1;
    // The parent's write ends must go, or the pipes would never report their end after the child
    // exits.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
}

Subprocess::~Subprocess()
{
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0)
        ::close(outFd_);
    if (errFd_ >= 0)
        ::close(errFd_);
}

bool Subprocess::Pump(int ms)
{
    // poll skips a negative descriptor, so a closed pipe needs no special case.
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (outFd_ < 0 && errFd_ < 0)
        return false;
    // A timeout or an interrupted poll is no end of output; the caller's deadline decides.
    if (::poll(fds, 2, ms) <= 0)
        return true;
    int* owners[2] = {&outFd_, &errFd_};
    std::string* sinks[2] = {&out_, &err_};
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
            sinks[i]->append(buffer, static_cast<std::size_t>(n));
        } else {
            ::close(fds[i].fd);
            *owners[i] = -1;
        }
    }
    return outFd_ >= 0 || errFd_ >= 0;
}

bool Subprocess::WaitForOutput(const std::function<bool(const std::string&)>& ready,
                               std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!ready(out_)) {
        // Asks once more, since the last Pump may have both added text and closed the pipes.
        if (MsLeft(deadline) == 0 || !Pump(MsLeft(deadline)))
            return ready(out_);
    }
    return true;
}

void Subprocess::CloseOutput()
{
    if (outFd_ >= 0)
        ::close(outFd_);
    outFd_ = -1;
}

void Subprocess::Signal(int signal)
{
    if (pid_ > 0 && !reaped_)
        ::kill(pid_, signal);
}

int Subprocess::Wait(std::chrono::milliseconds timeout)
{
    if (pid_ <= 0)
        return -1;
    const auto deadline = Clock::now() + timeout;
    // Draining comes before waitpid because a child blocked on a full pipe would never exit.
    while (MsLeft(deadline) > 0 && Pump(MsLeft(deadline))) {
    }
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    while (done == 0 && MsLeft(deadline) > 0) {
        // Output closed but the child lingers: wait for it in short polls.
        ::poll(nullptr, 0, 10);
        done = ::waitpid(pid_, &status, WNOHANG);
    }
    if (done != pid_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return -1;
    }
    reaped_ = true;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child ended by SIGKILL (9) gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

} // namespace korvo::test
