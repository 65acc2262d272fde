// The skinned-window base: template metrics from the display, colour
// schemes, the stretched background, placement in dialog units and moving
// the window by its background.
#include "tests/ui/skin/SkinFixtures.h"
#include "ui/skin/BmpButton.h"
#include "ui/skin/SkinArt.h"
#include "ui/skin/SkinBitmap.h"

#include <QScreen>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace korvo::test {
namespace {

// Runs a real TestWindow against a private art registry and checks what comes out as sizes,
// positions, window flags and grabbed pixels. The fixture is built anew for each test, fills the
// registry with 100 x 40 scheme backgrounds and makes it the art source while the test lives.
// Create fixes the resolution first and then creates the window, which sets the scale. A scheme is
// then applied, SizeToBackground takes the window's size from that picture, and SendMouse plays
// drags on it.
class SkinnedWindowTest : public ::testing::Test {
protected:
    SkinnedWindowTest() : scoped_(art_) { AddSchemeBackgrounds(art_, QSize(100, 40)); }

    void Create(int dpi, bool large, QWidget* owner = nullptr)
    {
        // The resolution has to be given before creation, since CreateSkinned settles the font and
        // factors; without it the screen's own value is used.
        window_.SetDotsPerInch(dpi, dpi);
        window_.CreateSkinned(owner, large);
    }

    void SendMouse(QWidget* to, QEvent::Type type, QPoint globalAt, Qt::MouseButton button,
                   Qt::MouseButtons buttons)
    {
        // The local position is worked out at the moment of sending, so a gesture stays correct on
        // screen after the window has moved under it. The event goes straight to the named widget,
        // with no hit test.
        const QPointF local = to->mapFromGlobal(QPointF(globalAt));
        QMouseEvent event(type, local, QPointF(globalAt), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    }

    // The order of these members matters: the registry is built before the scoped source that
    // refers to it, and the window is destroyed before either.
    SkinArtRegistry art_;
    ScopedSkinArtSource scoped_;
    TestWindow window_;
};

TEST_F(SkinnedWindowTest, CreateSkinnedTakesFactorsAndFontFromTheDisplay)
{
    Create(96, true);
    EXPECT_EQ((SkinScale{1.5f, 1.375f}), window_.Scale());
    EXPECT_EQ(QStringLiteral("Arial"), window_.font().family());
    EXPECT_EQ(12, window_.font().pointSize());
    EXPECT_TRUE(window_.IsLargeGui());
    // The numbers fit a font cell of 9 x 18 with fractions dropped: 45 * 9 / 4 = 101.25 gives 101,
    // and 28 * 18 / 8 = 63.
    EXPECT_EQ(QRect(101, 63, 351, 24), window_.DluRect(45, 28, 156, 11));
}

TEST_F(SkinnedWindowTest, UnknownResolutionKeepsFactorsOneEvenForTheLargeLook)
{
    Create(144, true);
    EXPECT_EQ(SkinScale{}, window_.Scale());
    EXPECT_EQ(QStringLiteral("MS Sans Serif"), window_.font().family());
}

TEST_F(SkinnedWindowTest, ScreenResolutionIsReadWhenNoneIsGiven)
{
    // Create is bypassed here because it would set a resolution.
    window_.CreateSkinned(nullptr, false);
    const QScreen* screen = window_.screen();
    ASSERT_NE(nullptr, screen);
    // Qt reports the resolution as a floating-point number, while the metrics are chosen by whole
    // values. The expectation goes through the same choice, so the test holds on whatever display
    // runs it.
    const int dpi = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
    EXPECT_EQ(ChooseTemplateMetrics(dpi, dpi, false), window_.Metrics());
}

// The window's scale reaches the controls that grow with it whether they were
// named before the window was created, before their art was loaded or after;
// the others keep the size of their art.
TEST_F(SkinnedWindowTest, ControlsGrowWithTheWindowWhateverTheOrder)
{
    art_.Add(1, Solid(QSize(34, 34), Qt::red));
    art_.Add(2, Solid(QSize(34, 34), Qt::white));
    CBmpButton namedFirst(&window_), namedAfterArt(&window_), notGrown(&window_);
    CSkinBitmap picture(&window_);
    // Named while the window has no scale yet and the button has no art, so both must reach it
    // later.
    window_.GrowWithWindow(namedFirst);
    Create(96, true);
    for (CBmpButton* button : {&namedFirst, &namedAfterArt, &notGrown})
        ASSERT_EQ(1, button->SetSkin(1, 0, 0, 0, 2));
    ASSERT_EQ(1, picture.SetBitmap(1));
    window_.GrowWithWindow(namedAfterArt);
    window_.GrowWithWindow(picture);

    // 34 * 1.5 = 51 and 34 * 1.375 = 46.75, cut to 46.
    EXPECT_EQ(QSize(51, 46), namedFirst.size());
    EXPECT_EQ(QSize(51, 46), namedAfterArt.size());
    EXPECT_EQ(QSize(51, 46), picture.size());
    EXPECT_EQ(QSize(34, 34), notGrown.size());

    // Going back to 34 shows the size comes from the art each time: dividing the truncated 46 by
    // 1.375 would give only 33.
    Create(96, false); // the normal look again: the grown controls follow
    EXPECT_EQ(QSize(34, 34), namedFirst.size());
    EXPECT_EQ(QSize(34, 34), picture.size());
}

TEST_F(SkinnedWindowTest, MainWindowIsFramelessAndOwnedWindowsAreToolWindows)
{
    QWidget owner;
    Create(96, false);
    EXPECT_TRUE(window_.isWindow());
    EXPECT_TRUE(window_.windowFlags() & Qt::FramelessWindowHint);
    // windowType() masks out the hint bits, so the frameless hint needs its own check.
    EXPECT_EQ(Qt::Window, window_.windowType());

    TestWindow drawer;
    drawer.SetDotsPerInch(96, 96);
    drawer.CreateSkinned(&owner, false);
    // A widget with a parent is normally embedded in it; the tool type keeps the drawer a window
    // of its own while still owned.
    EXPECT_TRUE(drawer.isWindow());
    EXPECT_EQ(Qt::Tool, drawer.windowType());
    EXPECT_TRUE(drawer.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(&owner, drawer.parentWidget());
    drawer.setParent(nullptr);
}

TEST_F(SkinnedWindowTest, SchemeIndexOutsideTheTableKeepsTheBackground)
{
    Create(96, false);
    window_.ApplyColorScheme(2);
    window_.SizeToBackground();
    // Covers both sides of the table; each bad index must leave the picture of scheme 2 in place.
    for (int scheme : {6, 7, -1, 1000}) {
        window_.ApplyColorScheme(scheme);
        EXPECT_EQ(SchemeColor(2), PixelAt(Grab(window_), QPoint(50, 20))) << scheme;
    }
    // A valid index still works after the rejected ones.
    window_.ApplyColorScheme(4);
    EXPECT_EQ(SchemeColor(4), PixelAt(Grab(window_), QPoint(50, 20)));
}

TEST_F(SkinnedWindowTest, MissingSchemePictureKeepsTheBackground)
{
    Create(96, false);
    window_.ApplyColorScheme(0);
    window_.SizeToBackground();
    // The picture goes away only after scheme 0 is showing, so the lookup for scheme 3 fails with
    // a background to fall back on.
    art_.Remove(TestWindow::kBackgrounds[3]);
    window_.ApplyColorScheme(3);
    EXPECT_EQ(SchemeColor(0), PixelAt(Grab(window_), QPoint(50, 20)));
}

TEST_F(SkinnedWindowTest, BackgroundIsStretchedOverTheScaledWindow)
{
    QImage halves = Solid(QSize(100, 40), Qt::white);
    // The temporary painter ends with this statement, so the painting is finished before the image
    // is handed to the registry.
    QPainter(&halves).fillRect(QRect(50, 0, 50, 40), Qt::black);
    art_.Add(TestWindow::kBackgrounds[0], halves);
    Create(96, true);
    window_.ApplyColorScheme(0);
    window_.SizeToBackground();
    EXPECT_EQ(QSize(150, 55), window_.size());
    const QImage shot = Grab(window_);
    EXPECT_EQ(QColor(Qt::white), PixelAt(shot, QPoint(5, 5)));
    // The white and black halves meet at 50 * 1.5 = 75. Probing at 70 and 80 keeps clear of pixels
    // that smoothing may blend, and y = 50 lies below the unstretched height of 40.
    EXPECT_EQ(QColor(Qt::white), PixelAt(shot, QPoint(70, 50)));
    EXPECT_EQ(QColor(Qt::black), PixelAt(shot, QPoint(80, 50)));
    EXPECT_EQ(QColor(Qt::black), PixelAt(shot, QPoint(149, 54)));
}

TEST_F(SkinnedWindowTest, PlaceUsesTheTemplateFontsDialogUnits)
{
    Create(120, false);
    QWidget control(&window_);
    window_.Place(&control, 45, 28, 156, 11);
    // The factors are 1 here, yet 28 units give 38 pixels against 45 at 96 per inch: placement
    // follows the font, not the scale.
    EXPECT_EQ(QRect(67, 38, 234, 15), control.geometry());
}

TEST_F(SkinnedWindowTest, DraggingTheBackgroundMovesTheWindow)
{
    Create(96, false);
    window_.ApplyColorScheme(0);
    window_.SizeToBackground();
    window_.move(100, 100);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    // Read after the window is exposed, because the window system may place it elsewhere than
    // asked.
    const QPoint start = window_.pos();
    // Moving and showing the window may already have counted, so only an increase from here on
    // proves the drag.
    const int movedBefore = window_.moved;
    const QPoint grip = window_.mapToGlobal(QPoint(10, 10));
    SendMouse(&window_, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    // A move is caused by no button, so the held one appears only in the button set.
    SendMouse(&window_, QEvent::MouseMove, grip + QPoint(30, 15), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(start + QPoint(30, 15), window_.pos());
    EXPECT_GT(window_.moved, movedBefore);
    // Releasing the button ends the drag.
    SendMouse(&window_, QEvent::MouseButtonRelease, grip + QPoint(30, 15), Qt::LeftButton, Qt::NoButton);
    // The left button is still reported as held, so only the window's own memory of the release
    // keeps it from moving.
    SendMouse(&window_, QEvent::MouseMove, grip + QPoint(90, 90), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(start + QPoint(30, 15), window_.pos());
}

TEST_F(SkinnedWindowTest, PressOnAControlOrOnAnUndraggableWindowDoesNotMove)
{
    Create(96, false);
    window_.ApplyColorScheme(0);
    window_.SizeToBackground();
    window_.move(100, 100);
    // Allocated on the heap because the parent window deletes it.
    auto* button = new CBmpButton(&window_);
    button->setGeometry(40, 10, 20, 20);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    const QPoint start = window_.pos();

    const QPoint onButton = button->mapToGlobal(QPoint(5, 5));
    // Qt hands a mouse event that a child ignores on to its parent, so this also covers a press
    // arriving at the window through the button.
    SendMouse(button, QEvent::MouseButtonPress, onButton, Qt::LeftButton, Qt::LeftButton);
    SendMouse(button, QEvent::MouseMove, onButton + QPoint(30, 30), Qt::NoButton, Qt::LeftButton);
    SendMouse(button, QEvent::MouseButtonRelease, onButton + QPoint(30, 30), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(start, window_.pos());

    // The gesture below is the one that moves the window in the drag test; only this switch
    // differs.
    window_.SetDraggable(false);
    const QPoint grip = window_.mapToGlobal(QPoint(10, 10));
    SendMouse(&window_, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    SendMouse(&window_, QEvent::MouseMove, grip + QPoint(30, 15), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(start, window_.pos());
}

} // namespace
} // namespace korvo::test
