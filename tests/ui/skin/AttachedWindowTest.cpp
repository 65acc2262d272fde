// Windows on a desktop that does not let a program place them: which
// platforms those are, and how an owned window becomes part of its owner's
// surface there (placed under or beside the face, the surface growing and
// shrinking with it, its pixels in the owner's picture, and the owner's
// window left alone on desktops that do place windows).
#include "tests/ui/skin/SkinFixtures.h"
#include "ui/skin/SkinArt.h"
#include "ui/skin/WindowDock.h"
#include "ui/skin/WindowingCapabilities.h"

#include <QMouseEvent>
#include <gtest/gtest.h>

namespace korvo::test {
namespace {

TEST(WindowingCapabilitiesTest, OnlyWaylandPlatformsAttachInsteadOfPlacing)
{
    const WindowingCapabilities places{.placesTopLevels = true, .attachesDockedWindows = false};
    const WindowingCapabilities attaches{.placesTopLevels = false, .attachesDockedWindows = true};
    const struct {
        const char* platform;
        WindowingCapabilities expected;
    } cases[] = {
        {"xcb", places},       {"offscreen", places},     {"minimal", places},
        {"", places}, // before a platform is known: as the program always did
        {"wayland", attaches}, {"wayland-egl", attaches}, {"wayland-xcomposite-glx", attaches},
        {"waylan", places},    {"xwayland", places}, // not a Qt platform name; X11 rules if it were
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapabilitiesOfPlatform(c.platform), c.expected) << c.platform;
}

TEST(WindowingCapabilitiesTest, ScopedCapabilitiesStandInAndRestoreWhatWasThere)
{
    const WindowingCapabilities platform = CurrentWindowingCapabilities();
    {
        ScopedWindowingCapabilities wayland(CapabilitiesOfPlatform("wayland"));
        EXPECT_FALSE(CurrentWindowingCapabilities().placesTopLevels);
        {
            ScopedWindowingCapabilities x11(CapabilitiesOfPlatform("xcb"));
            EXPECT_TRUE(CurrentWindowingCapabilities().placesTopLevels);
        }
        EXPECT_FALSE(CurrentWindowingCapabilities().placesTopLevels);
    }
    EXPECT_EQ(CurrentWindowingCapabilities(), platform);
}

// A main window 100 x 40 in Blue with a 60 x 20 panel (Red) docked under it
// and a 120 x 50 drawer (Silver) beside it.
class AttachedWindowTest : public ::testing::Test {
protected:
    AttachedWindowTest() : scoped_(art_)
    {
        art_.Add(TestWindow::kBackgrounds[0], Solid(QSize(100, 40), SchemeColor(0)));
        art_.Add(kPanelArt, Solid(QSize(60, 20), SchemeColor(1)));
        art_.Add(kDrawerArt, Solid(QSize(120, 50), SchemeColor(2)));
    }

    void Create(const WindowingCapabilities& capabilities)
    {
        ScopedWindowingCapabilities desktop(capabilities);
        for (CSkinnedWindow* window : {static_cast<CSkinnedWindow*>(&owner_), &panel_, &drawer_})
            window->SetDotsPerInch(96, 96);
        owner_.CreateSkinned(nullptr, false);
        panel_.CreateSkinned(&owner_, false);
        drawer_.CreateSkinned(&owner_, false);
        owner_.ApplyColorScheme(0);
        panel_.ApplyColorScheme(0);
        drawer_.ApplyColorScheme(0);
        owner_.SizeToBackground();
        panel_.SizeToBackground();
        drawer_.SizeToBackground();
    }

    static constexpr int kPanelArt = 9101;
    static constexpr int kDrawerArt = 9102;
    SkinArtRegistry art_;
    ScopedSkinArtSource scoped_;
    TestWindow owner_;
    CSkinnedWindow panel_{CSkinnedWindow::Backgrounds{kPanelArt, 0, 0, 0, 0, 0}};
    CSkinnedWindow drawer_{CSkinnedWindow::Backgrounds{kDrawerArt, 0, 0, 0, 0, 0}};
};

TEST_F(AttachedWindowTest, WhereWindowsArePlacedOwnedWindowsStayToolWindowsOfTheirOwn)
{
    Create(CapabilitiesOfPlatform("xcb"));
    EXPECT_FALSE(panel_.IsAttached());
    EXPECT_TRUE(panel_.isWindow());
    EXPECT_EQ(panel_.windowType(), Qt::Tool);
    EXPECT_FALSE(owner_.testAttribute(Qt::WA_TranslucentBackground));
    owner_.setGeometry(200, 100, 100, 40);
    WindowDock::DockUnder(panel_, owner_);
    EXPECT_EQ(panel_.pos(), QPoint(220, 140));
    panel_.show();
    EXPECT_EQ(owner_.size(), QSize(100, 40));
}

TEST_F(AttachedWindowTest, OnWaylandTheSurfaceGrowsToHoldWhatIsShownAndShrinksBack)
{
    Create(CapabilitiesOfPlatform("wayland"));
    ASSERT_TRUE(panel_.IsAttached());
    EXPECT_FALSE(panel_.isWindow());
    EXPECT_EQ(panel_.parentWidget(), &owner_);
    EXPECT_TRUE(owner_.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(panel_.isVisibleTo(&owner_)) << "attached windows open when their code shows them";

    WindowDock::DockUnder(panel_, owner_);
    panel_.show();
    EXPECT_EQ(panel_.pos(), QPoint(20, 40)) << "centred under the face, in the owner's coordinates";
    EXPECT_EQ(owner_.size(), QSize(100, 60));
    EXPECT_EQ(owner_.FaceRect(), QRect(0, 0, 100, 40));

    drawer_.move(WindowDock::BesideTopLeft(owner_.FaceRect()));
    drawer_.show();
    EXPECT_EQ(drawer_.pos(), QPoint(100, 0));
    EXPECT_EQ(owner_.size(), QSize(220, 60));
    // Only the face and the attached windows take clicks; the corners let
    // them through to whatever lies behind.
    EXPECT_TRUE(owner_.mask().contains(QPoint(50, 50)));
    EXPECT_TRUE(owner_.mask().contains(QPoint(219, 49)));
    EXPECT_FALSE(owner_.mask().contains(QPoint(5, 55)));
    EXPECT_FALSE(owner_.mask().contains(QPoint(150, 55)));

    panel_.hide();
    EXPECT_EQ(owner_.size(), QSize(220, 50));
    drawer_.hide();
    EXPECT_EQ(owner_.size(), QSize(100, 40));
    // Re-docking after a move of the owner changes nothing: the compositor
    // moves the surface as one.
    owner_.move(300, 300);
    WindowDock::DockUnder(panel_, owner_);
    EXPECT_EQ(panel_.pos(), QPoint(20, 40));
}

TEST_F(AttachedWindowTest, TheOwnersPictureHoldsTheAttachedWindowsAndClearCorners)
{
    Create(CapabilitiesOfPlatform("wayland"));
    WindowDock::DockUnder(panel_, owner_);
    panel_.show();
    drawer_.move(WindowDock::BesideTopLeft(owner_.FaceRect()));
    drawer_.show();
    const QImage picture = owner_.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(220, 60));
    EXPECT_EQ(picture.pixelColor(50, 20), SchemeColor(0)) << "the face, not stretched over the surface";
    EXPECT_EQ(picture.pixelColor(99, 39), SchemeColor(0));
    EXPECT_EQ(picture.pixelColor(50, 50), SchemeColor(1));
    EXPECT_EQ(picture.pixelColor(150, 25), SchemeColor(2));
    EXPECT_EQ(picture.pixelColor(5, 55).alpha(), 0);
}

// Dragging an attached window asks the compositor to move the whole surface;
// it never slides the window away from its owner.
TEST_F(AttachedWindowTest, DraggingAnAttachedWindowLeavesItInPlace)
{
    Create(CapabilitiesOfPlatform("wayland"));
    drawer_.move(WindowDock::BesideTopLeft(owner_.FaceRect()));
    drawer_.show();
    owner_.show();
    const auto send = [this](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), drawer_.mapToGlobal(QPointF(at)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&drawer_, &event);
    };
    send(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {60, 40}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {60, 40}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(drawer_.pos(), QPoint(100, 0));
    EXPECT_EQ(owner_.size(), QSize(220, 50));
}

TEST_F(AttachedWindowTest, DestroyingAnAttachedWindowGivesItsPlaceBack)
{
    Create(CapabilitiesOfPlatform("wayland"));
    auto extra = std::make_unique<CSkinnedWindow>(CSkinnedWindow::Backgrounds{kDrawerArt, 0, 0, 0, 0, 0});
    {
        ScopedWindowingCapabilities desktop(CapabilitiesOfPlatform("wayland"));
        extra->CreateSkinned(&owner_, false);
    }
    extra->ApplyColorScheme(0);
    extra->SizeToBackground();
    extra->move(0, 40);
    extra->show();
    EXPECT_EQ(owner_.size(), QSize(120, 90));
    extra.reset();
    EXPECT_EQ(owner_.size(), QSize(100, 40));
}

} // namespace
} // namespace korvo::test
