#pragma once

// A real Secret Service for the tests: a private session bus (dbus-daemon)
// and GNOME Keyring on it, its login keyring made and unlocked with a known
// password in the test's own folders. Started by the fixture, stopped by
// pid. `secret-tool` (libsecret's own client) looks at what it holds from
// the outside.
#include "tests/support/TempDir.h"
#include "tests/tools/Subprocess.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace korvo::test {

inline std::string ProgramPath(const std::string& name)
{
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::string path = std::string(folder) + "/" + name;
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return name;
}

class PrivateKeyring {
public:
    explicit PrivateKeyring(const std::string& home) : home_(home)
    {
        runtime_ = home_ + "/runtime";
        std::filesystem::create_directories(runtime_);
        ::chmod(runtime_.c_str(), 0700);
    }
    ~PrivateKeyring() { Stop(); }
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    // The bus, then the keyring; true once the keyring owns its name on the bus.
    bool Start(std::string& why)
    {
        bus_ = std::make_unique<Subprocess>(
            ProgramPath("dbus-daemon"),
            std::vector<std::string>{"--session", "--nofork", "--nopidfile", "--print-address=1",
                                     "--address=unix:path=" + runtime_ + "/bus"},
            Environment());
        if (!bus_->Started() ||
            !bus_->WaitForOutput([](const std::string& out) { return out.find('\n') != std::string::npos; },
                                 std::chrono::seconds(30))) {
            why = "dbus-daemon did not start: " + bus_->Err();
            return false;
        }
        address_ = bus_->Out().substr(0, bus_->Out().find('\n'));
        std::ofstream(home_ + "/unlock") << kKeyringPassword; // no newline: the whole file is the password
        keyring_ = std::make_unique<Subprocess>(
            ProgramPath("sh"),
            std::vector<std::string>{
                "-c", "exec gnome-keyring-daemon --unlock --components=secrets --foreground < \"$1\"", "sh",
                home_ + "/unlock"},
            Environment());
        Subprocess wait(ProgramPath("gdbus"),
                        {"wait", "--session", "--timeout", "60", "org.freedesktop.secrets"}, Environment());
        if (!keyring_->Started() || wait.Wait(std::chrono::seconds(90)) != 0) {
            why = "gnome-keyring-daemon did not take its name: " + keyring_->Err();
            return false;
        }
        return true;
    }

    // Ends the keyring and leaves the bus, as a session without one has.
    void StopKeyring()
    {
        if (keyring_) {
            keyring_->Signal(SIGTERM);
            keyring_->Wait(std::chrono::seconds(30));
            keyring_.reset();
        }
    }

    void Stop()
    {
        for (auto* process : {&keyring_, &bus_}) {
            if (*process) {
                (*process)->Signal(SIGTERM);
                (*process)->Wait(std::chrono::seconds(30));
                process->reset();
            }
        }
    }

    const std::string& Address() const { return address_; }

    // What libsecret's own client finds under Korvo's item, none when nothing.
    std::optional<std::string> Lookup(const std::string& name) const
    {
        Subprocess tool(ProgramPath("secret-tool"),
                        {"lookup", "xdg:schema", "com.belmarc.Korvo.Password", "name", name}, Environment());
        if (tool.Wait(std::chrono::seconds(60)) != 0)
            return std::nullopt;
        return tool.Out();
    }
    // Stores as another libsecret client would.
    bool StoreWithLibsecret(const std::string& name, const std::string& secret) const
    {
        Subprocess tool(ProgramPath("sh"),
                        {"-c",
                         "printf %s \"$1\" | secret-tool store --label=\"$2\" xdg:schema "
                         "com.belmarc.Korvo.Password name \"$3\"",
                         "sh", secret, "Korvo", name},
                        Environment());
        return tool.Wait(std::chrono::seconds(60)) == 0;
    }

private:
    static constexpr const char* kKeyringPassword = "korvo-test-keyring";

    std::map<std::string, std::string> Environment() const
    {
        std::map<std::string, std::string> environment{
            {"PATH", "/usr/bin:/bin"},          {"HOME", home_},
            {"XDG_DATA_HOME", home_ + "/data"}, {"XDG_CONFIG_HOME", home_ + "/config"},
            {"XDG_RUNTIME_DIR", runtime_},
        };
        if (!address_.empty())
            environment["DBUS_SESSION_BUS_ADDRESS"] = address_;
        return environment;
    }

    std::string home_;
    std::string runtime_;
    std::string address_;
    std::unique_ptr<Subprocess> bus_;
    std::unique_ptr<Subprocess> keyring_;
};

} // namespace korvo::test
