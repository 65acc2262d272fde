#pragma once

#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace korvo::test {

// A home of its own for each test: the settings land in
// <home>/config/Belmarc/Korvo and the music folder is <home>/Music.
class SettingsHome : public ::testing::Test {
protected:
    void WriteSettings(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(folder);
        WriteFile(folder + "/" + name, text);
    }

    TempDir home;
    ScopedEnv homeEnv{"HOME", home.path()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", home / "config"};
    // No desktop keyring: the password goes to the private file unless a test
    // starts a keyring of its own.
    ScopedEnv busEnv{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home / "no-bus"};
    const std::string folder = home / "config/Belmarc/Korvo";
    const std::string music = home / "Music";
};

} // namespace korvo::test
