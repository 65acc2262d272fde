// korvo-demo on a real X server (Xvfb): a second copy shows its message and
// ends while the first keeps running; a screenshot of the main window.
#include "tests/support/TempDir.h"
#include "tests/tools/Subprocess.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace korvo::test {
namespace {

using namespace std::chrono_literals;

// Each test gets its own virtual X server and temporary home folder, so windows and settings of
// the desktop session stay out of reach. SetUp starts the server and learns its display number,
// which Environment hands to the demo and to xdotool alike. The tests then judge the program from
// outside, by its window titles, exit code and output file. TearDown stops the server after the
// test body's own processes have gone out of scope.
class KorvoDemoDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With -displayfd 1 the server picks a free display number and prints it to standard
        // output, so parallel runs do not compete for a fixed one.
        xvfb = std::make_unique<Subprocess>(
            "/usr/bin/env",
            std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten",
                                     "tcp"},
            std::map<std::string, std::string>{
                {"PATH", std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin"}});
        // The line feed marks the number as complete; without waiting for it, "12" could be read
        // as "1". Output "12\n" gives display ":12".
        ASSERT_TRUE(xvfb->WaitForOutput(
            [](const std::string& out) { return out.find('\n') != std::string::npos; }, 10s))
            << "Xvfb did not start: " << xvfb->Err();
        display = ":" + xvfb->Out().substr(0, xvfb->Out().find('\n'));
    }

    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, so the pointer may still be null.
        if (xvfb) {
            xvfb->Signal(SIGTERM);
            xvfb->Wait(5s);
        }
    }

    std::map<std::string, std::string> Environment() const
    {
        // Naming xcb keeps Qt on the X server even when the tests run inside a Wayland session.
        // Leak detection is off because a leak report would change the exit codes the tests
        // compare with 0.
        return {{"PATH", std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin"},
                {"DISPLAY", display},
                {"QT_QPA_PLATFORM", "xcb"},
                {"HOME", home.path()},
                {"XDG_CONFIG_HOME", home / "config"},
                {"XDG_CACHE_HOME", home / "cache"},
                {"XDG_RUNTIME_DIR", home.path()},
                {"ASAN_OPTIONS", "detect_leaks=0"},
                {"GST_REGISTRY_UPDATE", "no"}};
    }

    std::unique_ptr<Subprocess> Demo(const std::vector<std::string>& args) const
    {
        return std::make_unique<Subprocess>(KORVO_DEMO_PATH, args, Environment());
    }

    // xdotool's answer (window ids), waiting for the window to exist.
    std::string XdoTool(const std::vector<std::string>& args) const
    {
        std::vector<std::string> full{"xdotool"};
        full.insert(full.end(), args.begin(), args.end());
        Subprocess tool("/usr/bin/env", full, Environment());
        tool.Wait(30s);
        return tool.Out();
    }

    TempDir home;
    std::unique_ptr<Subprocess> xvfb;
    std::string display;
};

TEST_F(KorvoDemoDisplayTest, SecondCopyShowsItsMessageAndEndsFirstKeepsRunning)
{
    auto first = Demo({});
    const std::string mainWindow = XdoTool({"search", "--sync", "--onlyvisible", "--name", "^Radio: "});
    ASSERT_FALSE(mainWindow.empty()) << first->Err();

    auto second = Demo({});
    // The message box is captioned with the program's name.
    const std::string message = XdoTool({"search", "--sync", "--onlyvisible", "--name", "^korvo-demo$"});
    ASSERT_FALSE(message.empty());
    // A search prints one window id per line, so only the first is passed on; Return dismisses the
    // message box, which lets the second copy end.
    XdoTool({"key", "--window", message.substr(0, message.find('\n')), "Return"});
    EXPECT_EQ(second->Wait(30s), 0) << second->Err();
    EXPECT_TRUE(XdoTool({"search", "--name", "^Radio: "}).find(mainWindow.substr(0, mainWindow.find('\n'))) !=
                std::string::npos)
        << "the first copy's window went away";
    EXPECT_TRUE(XdoTool({"search", "--onlyvisible", "--name", "^Radio: "}).size() > 0);

    first->Signal(SIGTERM);
    first->Wait(10s);
}

TEST_F(KorvoDemoDisplayTest, ScreenshotOfTheMainWindowAtItsOwnSize)
{
    const std::string file = home / "main.png";
    auto demo = Demo({"--screenshot", file});
    ASSERT_EQ(demo->Wait(60s), 0) << demo->Err();
    std::ifstream png(file, std::ios::binary);
    // A PNG's first 24 bytes hold the signature, the IHDR chunk's length and name, then width at
    // 16 and height at 20.
    std::string header(24, '\0');
    ASSERT_TRUE(png.read(header.data(), 24));
    EXPECT_EQ(header.substr(1, 3), "PNG");
    // Big-endian: bytes 00 00 01 72 give 256 + 114 = 370. The casts matter where char is signed:
    // E2 would otherwise extend to -30 instead of 226.
    const auto be32 = [&](int at) {
        return (static_cast<unsigned char>(header[at]) << 24) |
               (static_cast<unsigned char>(header[at + 1]) << 16) |
               (static_cast<unsigned char>(header[at + 2]) << 8) | static_cast<unsigned char>(header[at + 3]);
    };
    EXPECT_EQ(be32(16), 370); // the background's size at 96 pixels per inch
    EXPECT_EQ(be32(20), 226);
}

} // namespace
} // namespace korvo::test
