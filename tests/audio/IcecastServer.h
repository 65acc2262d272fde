#pragma once

// A real icecast2 on the loopback for the relay's tests: its configuration
// in a private folder, a free port outside the ephemeral range, started and stopped by
// its pid. As root (CI) its configuration hands it over to "nobody", which
// it insists on.
#include "tests/support/BusyPort.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace korvo::test {

class IcecastServer {
public:
    IcecastServer(const std::string& folder, const std::string& sourcePassword) : folder_(folder)
    {
        port_ = PortOutsideTheEphemeralRange();
        std::filesystem::create_directories(folder_);
        // icecast2 drops to "nobody" before it opens its logs: it may pass
        // through the test's private folder (not list it) and write its own.
        ::chmod(std::filesystem::path(folder_).parent_path().c_str(), 0711);
        ::chmod(folder_.c_str(), 0777);
        std::ofstream(Config())
            << "<icecast>\n"
               "  <limits><clients>1200</clients><sources>4</sources>"
               "<queue-size>524288</queue-size><client-timeout>30</client-timeout>"
               "<header-timeout>15</header-timeout><source-timeout>10</source-timeout>"
               "<burst-size>65535</burst-size></limits>\n"
               "  <authentication><source-password>"
            << sourcePassword
            << "</source-password><admin-user>admin</admin-user>"
               "<admin-password>not-used-admin</admin-password></authentication>\n"
               "  <hostname>127.0.0.1</hostname>\n"
               "  <listen-socket><port>"
            << port_
            << "</port><bind-address>127.0.0.1</bind-address></listen-socket>\n"
               "  <fileserve>1</fileserve>\n"
               "  <paths><basedir>/usr/share/icecast2</basedir><logdir>"
            << folder_
            << "</logdir><webroot>/usr/share/icecast2/web</webroot>"
               "<adminroot>/usr/share/icecast2/admin</adminroot></paths>\n"
               "  <logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog>"
               "<loglevel>2</loglevel></logging>\n"
               "  <security><chroot>0</chroot>"
            << (::geteuid() == 0 ? "<changeowner><user>nobody</user><group>nogroup</group>"
                                   "</changeowner>"
                                 : "")
            << "</security>\n"
               "</icecast>\n";
        ::chmod(Config().c_str(), 0644);
    }
    ~IcecastServer() { Stop(); }
    IcecastServer(const IcecastServer&) = delete;
    IcecastServer& operator=(const IcecastServer&) = delete;

    std::uint16_t Port() const { return port_; }

    // A free port below the range the system hands out to outgoing
    // connections and to listeners on port 0: the server is restarted on the
    // same port, and while it is down no other test's socket may take it.
    static std::uint16_t PortOutsideTheEphemeralRange()
    {
        std::random_device seed;
        std::mt19937 pick(seed());
        std::uniform_int_distribution<int> below(20000, 32000);
        for (int attempt = 0; attempt < 200; ++attempt) {
            const auto port = static_cast<std::uint16_t>(below(pick));
            if (PortIsFree(port))
                return port;
        }
        BusyPort any;
        return any.Port();
    }

    static bool PortIsFree(std::uint16_t port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
        addr.sin_port = htons(port);
        const bool free = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (fd >= 0)
            ::close(fd);
        return free;
    }

    // Starts it and waits (bounded) until it takes connections.
    bool Start(std::chrono::seconds timeout = std::chrono::seconds(20))
    {
        const std::string config = Config();
        char* argv[] = {const_cast<char*>("icecast2"), const_cast<char*>("-c"),
                        const_cast<char*>(config.c_str()), nullptr};
        if (posix_spawnp(&pid_, "icecast2", nullptr, nullptr, argv, environ) != 0) {
            pid_ = -1;
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Accepts())
                return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false; // it ended: see error.log in the folder
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // its start, not a guess of time
        }
        return false;
    }
    // Ends it at once, as a crash would (SIGKILL), or politely.
    void Stop(bool kill = false)
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, kill ? SIGKILL : SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    std::string Config() const { return folder_ + "/icecast.xml"; }
    bool Accepts() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port_);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }

    std::string folder_;
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
};

} // namespace korvo::test
