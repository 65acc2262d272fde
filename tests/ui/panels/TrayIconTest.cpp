// The tray icon's tip, menu, commands and removal (no tray host needed).
#include "ui/panels/TrayIcon.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QWidget>
#include <gtest/gtest.h>

namespace korvo {
namespace {

// Drives CTrayIcon through its own calls, without a tray host, and reads back the tip, the menu
// and the signals it sends. Every test starts with a fresh icon that already has its notification
// window and a spy recording its commands. Notification is not connected to OnTrayNotification
// here, so mouse handling is tested in two halves: one test emits Qt's activated() and looks at
// Notification, while the command tests call OnTrayNotification directly.
class TrayIconTest : public ::testing::Test {
protected:
    TrayIconTest() { tray.SetNotificationWnd(&window); }

    // Declared before the tray so that it outlives it; the spy comes last because it needs a
    // finished tray to connect to.
    QWidget window;
    CTrayIcon tray;
    QSignalSpy commands{&tray, &CTrayIcon::Command};
};

TEST_F(TrayIconTest, TipIsCutTo127Characters)
{
    tray.SetIcon(CTrayIcon::kTrayIconId);
    tray.SetTooltip(std::string(200, 'x'));
    EXPECT_EQ(tray.Tooltip(), QString(127, 'x'));

    // Characters, not bytes: 126 letters and a character outside the BMP stay whole.
    const std::string text = std::string(126, 'a') + "\xF0\x9F\x93\xBB" + "zz";
    tray.SetTooltip(text);
    // The last character takes two UTF-16 units, so the expected string is 128 units long for 127
    // characters. A cut by units would split the pair; the "zz" after it is dropped.
    EXPECT_EQ(tray.Tooltip(), QString(126, 'a') + QString::fromUtf8("\xF0\x9F\x93\xBB"));
}

TEST_F(TrayIconTest, AnEmptyTipClearsTheShownOne)
{
    tray.SetIcon(CTrayIcon::kTrayIconId);
    tray.SetTooltip("Listening FM 98.7");
    // Reads Qt's icon rather than the stored text, which shows that the tip is passed on even with
    // no host to display it.
    EXPECT_EQ(tray.TrayIcon()->toolTip(), "Listening FM 98.7");
    tray.SetTooltip("");
    EXPECT_EQ(tray.TrayIcon()->toolTip(), "");
}

TEST_F(TrayIconTest, TheProgramsIconStartsWithoutTipAndAnotherIconKeepsTheTip)
{
    tray.SetTooltip("Radio off");
    tray.SetIcon(CTrayIcon::kTrayIconId); // the icon number has no tip text
    EXPECT_EQ(tray.Tooltip(), "");
    tray.SetTooltip("Radio off");
    // A copy held by the test, so the pointer given to SetIcon stays valid over both calls. A null
    // tip keeps the current text, a non-null one replaces it.
    const QIcon other = tray.TrayIcon()->icon();
    tray.SetIcon(&other, nullptr);
    EXPECT_EQ(tray.Tooltip(), "Radio off");
    const std::string tip = "Recording";
    tray.SetIcon(&other, &tip);
    EXPECT_EQ(tray.Tooltip(), "Recording");
}

TEST_F(TrayIconTest, MenuOffersOpenWindowInBoldAboveExit)
{
    QMenu* menu = tray.Menu();
    ASSERT_EQ(menu->actions().size(), 2);
    QAction* open = menu->actions().at(0);
    // The exit test triggers the action at index 1, so it relies on this order.
    QAction* exit = menu->actions().at(1);
    EXPECT_EQ(menu->title(), "Operations");
    EXPECT_EQ(open->text(), "Open Window");
    EXPECT_EQ(open->objectName(), "32779");
    EXPECT_EQ(exit->text(), "Exit");
    EXPECT_EQ(exit->objectName(), "57665");
    EXPECT_EQ(menu->defaultAction(), open);
    EXPECT_TRUE(open->font().bold());
    EXPECT_FALSE(exit->font().bold());
}

TEST_F(TrayIconTest, RightButtonShowsTheMenuAndExitSendsTheExitCommand)
{
    EXPECT_TRUE(tray.OnTrayNotification(CTrayIcon::kTrayIconId, TrayMouse::RightButtonUp));
    EXPECT_TRUE(tray.Menu()->isVisible());
    tray.Menu()->actions().at(1)->trigger();
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toInt(), CTrayIcon::kExitCommand);
    // trigger() runs the action without closing the popup, so the menu has to be hidden by hand.
    tray.Menu()->hide();
}

TEST_F(TrayIconTest, DoubleClickSendsOpenWindow)
{
    EXPECT_TRUE(tray.OnTrayNotification(CTrayIcon::kTrayIconId, TrayMouse::LeftDoubleClick));
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toInt(), CTrayIcon::kOpenWindowCommand);
}

TEST_F(TrayIconTest, OtherActionsAndOtherIconsAreNotHandled)
{
    EXPECT_FALSE(tray.OnTrayNotification(CTrayIcon::kTrayIconId, TrayMouse::LeftButtonDown));
    EXPECT_FALSE(tray.OnTrayNotification(CTrayIcon::kTrayIconId, TrayMouse::Other));
    // A double click is handled for the program's own icon, so here the number alone causes the
    // refusal.
    EXPECT_FALSE(tray.OnTrayNotification(131, TrayMouse::LeftDoubleClick));
    EXPECT_EQ(commands.count(), 0);
    EXPECT_FALSE(tray.Menu()->isVisible());
}

TEST_F(TrayIconTest, MouseActionsReachTheWindowOnlyOnceOneIsSet)
{
    // The fixture's tray already has a window, so the unwired case needs an icon of its own.
    CTrayIcon alone;
    QSignalSpy unwired(&alone, &CTrayIcon::Notification);
    emit alone.TrayIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(unwired.count(), 0);

    QSignalSpy wired(&tray, &CTrayIcon::Notification);
    emit tray.TrayIcon()->activated(QSystemTrayIcon::Context);
    emit tray.TrayIcon()->activated(QSystemTrayIcon::Trigger);
    ASSERT_EQ(wired.count(), 2);
    EXPECT_EQ(wired.at(0).at(0).toInt(), CTrayIcon::kTrayIconId);
    EXPECT_EQ(wired.at(0).at(1).value<TrayMouse>(), TrayMouse::RightButtonUp);
    EXPECT_EQ(wired.at(1).at(1).value<TrayMouse>(), TrayMouse::LeftButtonDown);
}

TEST_F(TrayIconTest, SetIconZeroRemovesTheIconAndASecondCallDoesNothing)
{
    tray.SetIcon(CTrayIcon::kTrayIconId);
    // True although no host displays the icon: this is the state asked for, not proof of docking.
    EXPECT_TRUE(tray.IsShown());
    EXPECT_FALSE(tray.TrayIcon()->icon().isNull());
    EXPECT_TRUE(tray.SetIcon(0));
    EXPECT_FALSE(tray.IsShown());
    EXPECT_FALSE(tray.TrayIcon()->isVisible());
    EXPECT_TRUE(tray.SetIcon(0));
    EXPECT_FALSE(tray.IsShown());
}

TEST_F(TrayIconTest, WithoutATrayHostShowingTheIconReportsNoTrayAndNothingFails)
{
    ASSERT_FALSE(CTrayIcon::IsTrayAvailable()); // the offscreen platform has none
    EXPECT_FALSE(tray.SetIcon(CTrayIcon::kTrayIconId));
    EXPECT_FALSE(tray.SetTooltip("status"));
    // Removal succeeds without a tray; only showing the icon and setting its tip report false.
    EXPECT_TRUE(tray.SetIcon(0));
}

} // namespace
} // namespace korvo
