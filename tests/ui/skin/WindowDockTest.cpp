// The dock: a window the user places comes back where it was left unless its
// screen is gone; a docked window hangs centred under its owner and follows it.
#include "ui/skin/WindowDock.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace korvo::test {
namespace {

TEST(WindowDockTest, PlacedWindowReturnsWhereItWasLeftWhileThatIsOnTheScreen)
{
    const WindowRect work{0, 0, 1280, 1024};
    struct Case {
        WindowRect saved;
        QPoint corner;
    } cases[] = {
        {{100, 200, 470, 426}, {100, 200}},
        {{1200, 900, 1570, 1126}, {1200, 900}}, // reaches 30 pixels past the margin
        {{1230, 10, 1600, 236}, {20, 20}},      // only inside the 50-pixel margin
        {{3000, 200, 3370, 426}, {20, 20}},     // a screen that is gone
        {{}, {20, 20}},                         // never stored
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowDock::RestoredTopLeft(c.saved, work), c.corner) << c.saved.left << "," << c.saved.top;
}

TEST(WindowDockTest, DockedWindowHangsCentredUnderItsOwnerAndFollowsIt)
{
    EXPECT_EQ(WindowDock::DockedTopLeft(QRect(100, 50, 370, 226), QSize(340, 110)), QPoint(115, 276));
    EXPECT_EQ(WindowDock::DockedTopLeft(QRect(0, 0, 555, 310), QSize(510, 151)), QPoint(22, 310));

    QWidget owner, docked;
    owner.setGeometry(200, 100, 370, 226);
    docked.resize(340, 110);
    WindowDock::DockUnder(docked, owner);
    EXPECT_EQ(docked.pos(), QPoint(215, 326));
    owner.move(300, 150);
    WindowDock::DockUnder(docked, owner);
    EXPECT_EQ(docked.pos(), QPoint(315, 376));
}

} // namespace
} // namespace korvo::test
