// The tray icon on a real X server with a real tray host: it docks, carries
// its tip, goes away, survives a restart of the host and waits for a host
// that is not there yet. Skipped where Xvfb is not installed.
#include "tests/ui/panels/TrayHostDisplay.h"
#include "ui/panels/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace korvo {
namespace {

test::TrayHostDisplay* host = nullptr; // set up by main

// The window Qt docks into the tray host for the icon; none while the icon
// is not in a tray.
QWidget* DockedWidget()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QSystemTrayIconSys"))
            return widget;
    }
    return nullptr;
}

// Waits (running the event loop) until `condition` holds; false after 10 s.
bool Eventually(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 10000);
}

// Asks the X server (xwininfo, not Qt) whether the icon's window sits inside
// another client's window, as a tray host embeds it.
bool EmbeddedByTheHost()
{
    QWidget* docked = DockedWidget();
    if (!docked)
        return false;
    QProcess xwininfo;
    xwininfo.start("xwininfo", {"-tree", "-id", QString::number(docked->winId())});
    if (!xwininfo.waitForFinished(30000))
        return false;
    for (const QString& line : QString::fromLocal8Bit(xwininfo.readAllStandardOutput()).split('\n')) {
        if (line.trimmed().startsWith("Parent window id:"))
            return !line.contains("(the root window)");
    }
    return false;
}

class TrayHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!host)
            GTEST_SKIP() << "Xvfb is not installed";
    }

    // Starts the tray host and waits until Qt sees it.
    static bool StartTrayHost()
    {
        return host->StartTray() && Eventually([] { return CTrayIcon::IsTrayAvailable(); });
    }
    void TearDown() override
    {
        tray.reset();
        if (host)
            host->StopTray();
    }

    std::unique_ptr<CTrayIcon> tray = std::make_unique<CTrayIcon>();
};

TEST_F(TrayHostTest, TheIconDocksCarriesItsTipAndGoesAway)
{
    ASSERT_TRUE(StartTrayHost());
    EXPECT_TRUE(tray->SetIcon(CTrayIcon::kTrayIconId));
    ASSERT_TRUE(Eventually([&] { return EmbeddedByTheHost(); }));

    tray->SetTooltip("Korvo -- FM 98.7");
    EXPECT_EQ(DockedWidget()->toolTip(), "Korvo -- FM 98.7");
    tray->SetTooltip("");
    EXPECT_EQ(DockedWidget()->toolTip(), "");

    EXPECT_TRUE(tray->SetIcon(0));
    ASSERT_TRUE(Eventually([&] { return DockedWidget() == nullptr; }));
    EXPECT_TRUE(tray->SetIcon(0));
}

// The middle of the docked icon in its own window, as the X server sizes it
// (Qt itself does not learn what the tray host made of the window); none
// while the host has not mapped the window yet: it embeds the icon first and
// shows it afterwards, and a click before that reaches nothing.
std::optional<QPoint> IconCentre()
{
    QWidget* docked = DockedWidget();
    if (!docked)
        return std::nullopt;
    QProcess xwininfo;
    xwininfo.start("xwininfo", {"-id", QString::number(docked->winId())});
    if (!xwininfo.waitForFinished(30000))
        return std::nullopt;
    QSize size;
    bool viewable = false;
    for (const QString& line : QString::fromLocal8Bit(xwininfo.readAllStandardOutput()).split('\n')) {
        const QString value = line.section(':', 1).trimmed();
        if (line.contains("Width:"))
            size.setWidth(value.toInt());
        else if (line.contains("Height:"))
            size.setHeight(value.toInt());
        else if (line.contains("Map State:"))
            viewable = value == "IsViewable";
    }
    if (!viewable || size.isEmpty())
        return std::nullopt;
    return QPoint(size.width() / 2, size.height() / 2);
}

// Clicks on the docked icon through the X server (xdotool), as a person
// does, once the tray host shows it. The pointer goes to the icon's window
// wherever the host has moved it by then (it lays its panel out again as
// icons come).
bool ClickIcon(const QString& button, int repeat)
{
    std::optional<QPoint> centre;
    if (!Eventually([&] { return (centre = IconCentre()).has_value(); }))
        return false;
    QProcess xdotool;
    xdotool.start("xdotool", {"mousemove", "--window", QString::number(DockedWidget()->winId()),
                              QString::number(centre->x()), QString::number(centre->y()), "click", "--repeat",
                              QString::number(repeat), "--delay", "50", button});
    return xdotool.waitForFinished(30000) && xdotool.exitCode() == 0;
}

TEST_F(TrayHostTest, RightClickShowsTheMenuAndDoubleClickOpensTheWindow)
{
    ASSERT_TRUE(StartTrayHost());
    QWidget window;
    tray->SetNotificationWnd(&window);
    // Wired as the main window wires it: its own handling, then the icon's.
    QObject::connect(tray.get(), &CTrayIcon::Notification, tray.get(),
                     [this](int id, TrayMouse message) { tray->OnTrayNotification(id, message); });
    QSignalSpy commands(tray.get(), &CTrayIcon::Command);
    tray->SetIcon(CTrayIcon::kTrayIconId);
    ASSERT_TRUE(Eventually([&] { return EmbeddedByTheHost(); }));

    ASSERT_TRUE(ClickIcon("3", 1));
    ASSERT_TRUE(Eventually([&] { return tray->Menu()->isVisible(); }));
    EXPECT_EQ(tray->Menu()->actions().at(0)->text(), "Open Window");
    tray->Menu()->hide();

    // xdotool sends the two clicks 50 ms apart, but on a busy machine it may
    // be scheduled late between them: the pair counts as a double click
    // however long that takes.
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(60000);
    const bool clicked = ClickIcon("1", 2);
    const bool opened = clicked && Eventually([&] { return commands.count() > 0; });
    hints->setMouseDoubleClickInterval(interval);
    ASSERT_TRUE(clicked);
    ASSERT_TRUE(opened);
    EXPECT_EQ(commands.at(0).at(0).toInt(), CTrayIcon::kOpenWindowCommand);
}

TEST_F(TrayHostTest, TheIconComesBackWhenTheTrayHostRestarts)
{
    ASSERT_TRUE(StartTrayHost());
    tray->SetIcon(CTrayIcon::kTrayIconId);
    tray->SetTooltip("Recording");
    ASSERT_TRUE(Eventually([&] { return EmbeddedByTheHost(); }));

    host->StopTray();
    ASSERT_TRUE(Eventually([&] { return !EmbeddedByTheHost(); }));
    ASSERT_TRUE(host->StartTray());
    ASSERT_TRUE(Eventually([&] { return EmbeddedByTheHost(); }));
    EXPECT_EQ(DockedWidget()->toolTip(), "Recording");
}

TEST_F(TrayHostTest, WithoutATrayHostTheIconWaitsForOne)
{
    ASSERT_TRUE(Eventually([&] { return !CTrayIcon::IsTrayAvailable(); }));
    EXPECT_FALSE(tray->SetIcon(CTrayIcon::kTrayIconId)); // no error shown, nothing fails
    EXPECT_FALSE(EmbeddedByTheHost());

    ASSERT_TRUE(host->StartTray());
    ASSERT_TRUE(Eventually([&] { return EmbeddedByTheHost(); }));
}

TEST_F(TrayHostTest, ARemovedIconStaysAwayWhenATrayHostStarts)
{
    ASSERT_TRUE(Eventually([&] { return !CTrayIcon::IsTrayAvailable(); }));
    tray->SetIcon(CTrayIcon::kTrayIconId);
    tray->SetIcon(0);
    ASSERT_TRUE(StartTrayHost());
    QCoreApplication::processEvents();
    EXPECT_EQ(DockedWidget(), nullptr);
}

} // namespace
} // namespace korvo

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    korvo::test::TrayHostDisplay display;
    // Listing the tests (ctest's discovery) needs no X server.
    if (!GTEST_FLAG_GET(list_tests) && display.StartDisplay()) {
        korvo::host = &display;
        qputenv("QT_QPA_PLATFORM", "xcb");
        // No session bus: the icon goes to the X tray host, and D-Bus does
        // not start a bus of its own on the private display.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvo-test-bus");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    {
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    korvo::host = nullptr;
    return result;
}
