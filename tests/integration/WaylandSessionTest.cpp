// korvo-demo as a native Wayland client under a real compositor (weston,
// headless, drawing with pixman): the time-shift panel and the drawer are
// parts of the main window's surface and appear where they belong in the
// compositor's own picture of the screen, which matches what the program
// draws under X11; the stored window places survive a Wayland session; the
// tray icon registers with the desktop's StatusNotifierWatcher, and without
// one the program is still reachable through its media-player interface; a
// scripted session records and quits.
#include "tests/support/TempDir.h"
#include "tests/tools/Subprocess.h"

#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace korvo::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const char* const kSocket = "korvo-wayland-0";

std::string Path()
{
    return std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
}

// Waits until `name` exists in `folder`, woken by the folder's changes.
bool WaitForFile(const std::string& folder, const std::string& name, std::chrono::milliseconds timeout)
{
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0)
        return false;
    inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool found = fs::exists(folder + "/" + name);
    while (!found && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{watch, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        ::poll(&ready, 1, static_cast<int>(std::max<long>(left.count(), 0)));
        char events[4096];
        while (::read(watch, events, sizeof events) > 0) {
        }
        found = fs::exists(folder + "/" + name);
    }
    ::close(watch);
    return found;
}

// Where `part` lies in `screen`, pixel for pixel on its opaque pixels but
// for at most `tolerance` of them (what changed between the two pictures).
std::optional<QPoint> Find(const QImage& screen, const QImage& part, double tolerance)
{
    const QImage s = screen.convertToFormat(QImage::Format_ARGB32);
    const QImage p = part.convertToFormat(QImage::Format_ARGB32);
    // An anchor: the first opaque pixel of the part's middle row.
    const int ay = p.height() / 2;
    int ax = 0;
    while (ax < p.width() && qAlpha(p.pixel(ax, ay)) < 255)
        ++ax;
    const auto row = [](const QImage& image, int y) {
        return reinterpret_cast<const QRgb*>(image.constScanLine(y));
    };
    const QRgb anchor = p.pixel(ax, ay);
    long opaque = 0;
    for (int py = 0; py < p.height(); ++py)
        for (int px = 0; px < p.width(); ++px)
            opaque += qAlpha(row(p, py)[px]) == 255;
    const long allowed = static_cast<long>(tolerance * static_cast<double>(opaque));
    for (int y = 0; y + p.height() <= s.height(); ++y) {
        const QRgb* anchorRow = row(s, y + ay);
        for (int x = 0; x + p.width() <= s.width(); ++x) {
            if ((anchorRow[x + ax] | 0xFF000000u) != anchor)
                continue;
            long differ = 0;
            for (int py = 0; py < p.height() && differ <= allowed; ++py) {
                const QRgb* want = row(p, py);
                const QRgb* got = row(s, y + py) + x;
                for (int px = 0; px < p.width(); ++px)
                    differ += qAlpha(want[px]) == 255 && (got[px] | 0xFF000000u) != want[px];
            }
            if (opaque > 0 && differ <= allowed)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

class WaylandSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(runtime());
        fs::permissions(runtime(), fs::perms::owner_all);
        fs::create_directories(home / "config/Belmarc/Korvo");
        // Places a session under X11 stored.
        std::ofstream(home / "config/Belmarc/Korvo/Schedule.ini")
            << "WindowPosition: ( 400, 300, 770, 526)\nRecWindowPosition: ( 30, 60, 584, 334)\n";
        weston = std::make_unique<Subprocess>(
            "/usr/bin/env",
            std::vector<std::string>{"weston", "--backend=headless-backend.so", "--use-pixman",
                                     std::string("--socket=") + kSocket, "--width=1024", "--height=768",
                                     "--scale=" + std::to_string(OutputScale()), "--idle-time=0",
                                     "--no-config", "--debug"},
            std::map<std::string, std::string>{{"PATH", Path()}, {"XDG_RUNTIME_DIR", runtime()}});
        ASSERT_TRUE(WaitForFile(runtime(), kSocket, 30s)) << "weston did not start: " << weston->Err();
    }

    void TearDown() override
    {
        if (weston) {
            weston->Signal(SIGTERM);
            weston->Wait(10s);
        }
        for (auto* process : {&watcher, &bus, &xvfb}) {
            if (*process) {
                (*process)->Signal(SIGTERM);
                (*process)->Wait(10s);
            }
        }
    }

    // A session bus of the test's own.
    void StartBus()
    {
        bus = std::make_unique<Subprocess>(
            "/usr/bin/env",
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address=1"},
            std::map<std::string, std::string>{{"PATH", Path()}});
        ASSERT_TRUE(bus->WaitForOutput(
            [](const std::string& out) { return out.find('\n') != std::string::npos; }, 30s))
            << "dbus-daemon did not start: " << bus->Err();
        busAddress = bus->Out().substr(0, bus->Out().find('\n'));
    }

    // Waits until `name` is owned on the test's bus.
    bool WaitForName(const std::string& name) const
    {
        Subprocess wait("/usr/bin/env", {"gdbus", "wait", "--session", "--timeout", "60", name},
                        Environment("wayland"));
        return wait.Wait(90s) == 0;
    }

    // Runs gdbus against the test's bus to its end; its output, empty on failure.
    std::string Gdbus(std::vector<std::string> args) const
    {
        args.insert(args.begin(), "gdbus");
        Subprocess gdbus("/usr/bin/env", args, Environment("wayland"));
        return gdbus.Wait(60s) == 0 ? gdbus.Out() : std::string();
    }

    // Device pixels per pixel of the compositor's screen.
    virtual int OutputScale() const { return 1; }

    std::string runtime() const { return home / "run"; }

    std::map<std::string, std::string> Environment(const std::string& platform) const
    {
        std::map<std::string, std::string> environment{{"PATH", Path()},
                                                       {"QT_QPA_PLATFORM", platform},
                                                       {"HOME", home.path()},
                                                       {"XDG_CONFIG_HOME", home / "config"},
                                                       {"XDG_CACHE_HOME", home / "cache"},
                                                       {"XDG_RUNTIME_DIR", runtime()},
                                                       {"ASAN_OPTIONS", "detect_leaks=0"},
                                                       {"GST_REGISTRY_UPDATE", "no"}};
        if (!busAddress.empty())
            environment["DBUS_SESSION_BUS_ADDRESS"] = busAddress;
        if (platform == "wayland")
            environment["WAYLAND_DISPLAY"] = kSocket;
        else
            environment["DISPLAY"] = display;
        return environment;
    }

    std::unique_ptr<Subprocess> Demo(const std::string& platform, const std::vector<std::string>& args) const
    {
        return std::make_unique<Subprocess>(KORVO_DEMO_PATH, args, Environment(platform));
    }

    // The compositor's picture of the whole screen, as weston's screenshooter
    // writes it into the folder it runs in.
    QImage CompositorScreenshot()
    {
        const std::string folder = home / "shots";
        fs::create_directories(folder);
        Subprocess shooter("/bin/sh", {"-c", "cd \"$0\" && exec weston-screenshooter", folder},
                           Environment("wayland"));
        EXPECT_EQ(shooter.Wait(30s), 0) << shooter.Err();
        for (const auto& entry : fs::directory_iterator(folder)) {
            QImage shot(QString::fromStdString(entry.path().string()));
            fs::remove(entry.path());
            return shot;
        }
        return {};
    }

    void StartXvfb()
    {
        xvfb = std::make_unique<Subprocess>("/usr/bin/env",
                                            std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen",
                                                                     "0", "1280x1024x24", "-nolisten", "tcp"},
                                            std::map<std::string, std::string>{{"PATH", Path()}});
        ASSERT_TRUE(xvfb->WaitForOutput(
            [](const std::string& out) { return out.find('\n') != std::string::npos; }, 30s))
            << "Xvfb did not start: " << xvfb->Err();
        display = ":" + xvfb->Out().substr(0, xvfb->Out().find('\n'));
    }

    // Starts a demo that writes its own picture and keeps running; waits
    // until the picture is written.
    std::unique_ptr<Subprocess> ShownDemo(const std::string& platform, std::vector<std::string> args,
                                          const std::string& picture)
    {
        args.insert(args.end(), {"--screenshot", picture, "--keep-running"});
        auto demo = Demo(platform, args);
        EXPECT_TRUE(demo->WaitForOutput(
            [](const std::string& out) { return out.find("Screenshot: ") != std::string::npos; }, 60s))
            << demo->Err();
        return demo;
    }

    TempDir home;
    std::unique_ptr<Subprocess> weston;
    std::unique_ptr<Subprocess> xvfb;
    std::unique_ptr<Subprocess> bus;
    std::unique_ptr<Subprocess> watcher;
    std::string display;
    std::string busAddress;
};

TEST_F(WaylandSessionTest, PanelAndDrawerArePartOfTheWindowOnScreenAndStoredPlacesSurvive)
{
    const std::string own = home / "own.png";
    auto demo = ShownDemo("wayland", {"--time-shift", "--drawer"}, own);
    const QImage screen = CompositorScreenshot();
    const QImage picture(QString::fromStdString(own));
    ASSERT_FALSE(screen.isNull());
    ASSERT_FALSE(picture.isNull());
    // The main window (370 x 226) with the panel under it and the drawer
    // beside it: one surface.
    EXPECT_GT(picture.width(), 370 + 300);
    EXPECT_GT(picture.height(), 226 + 100);
    EXPECT_TRUE(Find(screen, picture, 0.02)) << "the window as drawn is not on the compositor's screen";

    demo->Signal(SIGTERM); // a quit signal ends the program as Exit does
    EXPECT_EQ(demo->Wait(30s), 0) << demo->Err();
    const std::string stored = ReadFile(home / "config/Belmarc/Korvo/Schedule.ini");
    EXPECT_NE(stored.find("WindowPosition: ( 400, 300, 770, 526)"), std::string::npos) << stored;
    EXPECT_NE(stored.find("RecWindowPosition: ( 30, 60, 584, 334)"), std::string::npos) << stored;
}

// Each panel and dialog the window opens is on screen as the program drew
// it: the drawers beside the face, the preferences dialog a window of its own.
TEST_F(WaylandSessionTest, EachPanelIsOnScreenAsDrawn)
{
    const std::vector<std::string> panels[] = {
        {"--recorded"}, {"--time-shift", "--recorded"}, {"--preferences"}};
    for (const auto& options : panels) {
        SCOPED_TRACE(options.back());
        const std::string own = home / "own.png";
        auto demo = ShownDemo("wayland", options, own);
        const QImage screen = CompositorScreenshot();
        const QImage picture(QString::fromStdString(own));
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(Find(screen, picture, 0.02)) << "not on the compositor's screen as drawn";
        demo->Signal(SIGTERM);
        EXPECT_EQ(demo->Wait(30s), 0) << demo->Err();
    }
}

TEST_F(WaylandSessionTest, TheCompositorShowsWhatTheProgramDrawsUnderX11)
{
    StartXvfb();
    const std::vector<std::string> looks[] = {{"--time-shift"}, {"--time-shift", "--large", "--scheme", "3"}};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.size() > 1 ? "large look, Black" : "normal look, Blue");
        const std::string x11 = home / "x11.png";
        {
            auto demo = ShownDemo("xcb", look, x11);
            demo->Signal(SIGTERM);
            EXPECT_EQ(demo->Wait(30s), 0) << demo->Err();
        }
        auto demo = ShownDemo("wayland", look, home / "wayland.png");
        const QImage screen = CompositorScreenshot();
        const QImage picture(QString::fromStdString(x11));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QImage(QString::fromStdString(home / "wayland.png")).size());
        EXPECT_TRUE(Find(screen, picture, 0.02)) << "the Wayland session does not look as the X11 one";
        demo->Signal(SIGTERM);
        EXPECT_EQ(demo->Wait(30s), 0) << demo->Err();
    }
}

// A screen that scales by two: the compositor shows the window at twice its
// size with the pixels the program drew from its sharp art, not enlarged.
class WaylandSessionAtTwiceTheScaleTest : public WaylandSessionTest {
protected:
    int OutputScale() const override { return 2; }
};

TEST_F(WaylandSessionAtTwiceTheScaleTest, TheWindowIsDrawnAtTwiceItsSize)
{
    const std::string own = home / "own.png";
    auto demo = ShownDemo("wayland", {"--time-shift"}, own);
    const QImage screen = CompositorScreenshot();
    const QImage picture(QString::fromStdString(own));
    EXPECT_EQ(screen.size(), QSize(2048, 1536));
    EXPECT_EQ(picture.size(), QSize(740, 672)) << "the window and its panel, 370 x 336, twice";
    EXPECT_TRUE(Find(screen, picture, 0.02)) << "the window as drawn is not on the compositor's screen";
    demo->Signal(SIGTERM);
    EXPECT_EQ(demo->Wait(30s), 0) << demo->Err();
}

TEST_F(WaylandSessionTest, TrayIconRegistersWithTheDesktopsStatusNotifierWatcher)
{
    StartBus();
    watcher = std::make_unique<Subprocess>(
        "/usr/bin/python3",
        std::vector<std::string>{"-m", "dbusmock", "--session", "-t",
                                 KORVO_SOURCE_DIR "/tests/integration/status_notifier_watcher.py"},
        Environment("wayland"));
    ASSERT_TRUE(WaitForName("org.kde.StatusNotifierWatcher")) << watcher->Err();
    auto demo = Demo("wayland", {});
    // dbusmock prints each call it answers.
    ASSERT_TRUE(watcher->WaitForOutput(
        [](const std::string& out) { return out.find("RegisterStatusNotifierItem \"") != std::string::npos; },
        60s))
        << watcher->Out() << watcher->Err() << demo->Err();
    const std::string& calls = watcher->Out();
    const auto at = calls.find("RegisterStatusNotifierItem \"") + 28;
    const std::string item = calls.substr(at, calls.find('"', at) - at);
    const std::string tooltip =
        Gdbus({"call", "--session", "--dest", item, "--object-path", "/StatusNotifierItem", "--method",
               "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", "ToolTip"});
    EXPECT_NE(tooltip.find("FM"), std::string::npos) << "the item " << item << " shows " << tooltip;
    demo->Signal(SIGTERM);
    EXPECT_EQ(demo->Wait(30s), 0) << demo->Err();
}

TEST_F(WaylandSessionTest, WithoutATrayTheProgramIsReachableAsAMediaPlayer)
{
    StartBus();
    auto demo = Demo("wayland", {});
    ASSERT_TRUE(WaitForName("org.mpris.MediaPlayer2.korvo")) << demo->Err();
    const std::string identity =
        Gdbus({"call", "--session", "--dest", "org.mpris.MediaPlayer2.korvo", "--object-path",
               "/org/mpris/MediaPlayer2", "--method", "org.freedesktop.DBus.Properties.Get",
               "org.mpris.MediaPlayer2", "Identity"});
    EXPECT_FALSE(identity.empty()) << demo->Err();
    // Raise is "Open Window"; Quit ends the program as Exit does.
    EXPECT_EQ(Gdbus({"call", "--session", "--dest", "org.mpris.MediaPlayer2.korvo", "--object-path",
                     "/org/mpris/MediaPlayer2", "--method", "org.mpris.MediaPlayer2.Raise"}),
              "()\n");
    Gdbus({"call", "--session", "--dest", "org.mpris.MediaPlayer2.korvo", "--object-path",
           "/org/mpris/MediaPlayer2", "--method", "org.mpris.MediaPlayer2.Quit"});
    EXPECT_EQ(demo->Wait(30s), 0) << demo->Err();
}

TEST_F(WaylandSessionTest, ScriptedSessionRecordsAndQuits)
{
    auto demo = Demo("wayland", {"--script", home / "scripted.png"});
    ASSERT_EQ(demo->Wait(90s), 0) << demo->Err();
    const std::string out = demo->Out();
    const auto at = out.find("Recording: /");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string file = out.substr(at + 11, out.find('\n', at) - at - 11);
    ASSERT_TRUE(fs::exists(file)) << file;
    Subprocess probe("/usr/bin/env",
                     {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file},
                     {{"PATH", Path()}});
    ASSERT_EQ(probe.Wait(30s), 0) << probe.Err();
    const double seconds = std::stod(probe.Out());
    EXPECT_GT(seconds, 8.0);
    EXPECT_LT(seconds, 14.0);
    EXPECT_FALSE(QImage(QString::fromStdString(home / "scripted.png")).isNull());
}

} // namespace
} // namespace korvo::test
