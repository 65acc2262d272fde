#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace korvo::test {

// A private X server (Xvfb) with a real tray host (trayer) on it, for the
// tray icon's end-to-end tests. Everything started here is stopped here.
class TrayHostDisplay {
public:
    TrayHostDisplay() = default;
    ~TrayHostDisplay()
    {
        StopTray();
        Stop(xvfb_);
    }
    TrayHostDisplay(const TrayHostDisplay&) = delete;
    TrayHostDisplay& operator=(const TrayHostDisplay&) = delete;

    // Starts Xvfb on a free display and sets DISPLAY. False when there is
    // no Xvfb or it did not come up within `timeoutMs`.
    bool StartDisplay(int timeoutMs = 10000)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return false;
        const std::string fd = std::to_string(ready[1]);
        xvfb_ = Spawn({"Xvfb", "-displayfd", fd, "-screen", "0", "640x480x24", "-nolisten", "tcp"}, ready[0]);
        ::close(ready[1]);
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        char c = 0;
        while (xvfb_ > 0 && ::poll(&wait, 1, timeoutMs) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (number.empty()) {
            Stop(xvfb_);
            return false;
        }
        display_ = ":" + number;
        ::setenv("DISPLAY", display_.c_str(), 1);
        return true;
    }

    // Starts (or restarts) the tray host on the display.
    bool StartTray()
    {
        StopTray();
        trayer_ = Spawn(
            {"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"}, -1);
        return trayer_ > 0;
    }
    void StopTray() { Stop(trayer_); }

    const std::string& Display() const { return display_; }

private:
    // Runs `argv` with stdout and stderr to /dev/null; `closeInChild` is a
    // descriptor the child must not keep. -1 when it cannot be started.
    static pid_t Spawn(const std::vector<std::string>& argv, int closeInChild)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (closeInChild >= 0)
            posix_spawn_file_actions_addclose(&actions, closeInChild);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_t pid = -1;
        if (::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    static void Stop(pid_t& pid)
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
    }

    pid_t xvfb_ = -1;
    pid_t trayer_ = -1;
    std::string display_;
};

} // namespace korvo::test
