// The bitmap button: which picture shows in which state, its size after
// SetSkin and what a failed SetSkin leaves, the mask letting the window
// background through, the latch, and that it still works as a push button.
#include "ui/skin/BmpButton.h"

#include "tests/ui/skin/SkinFixtures.h"
#include "ui/skin/SkinArt.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace korvo::test {
namespace {

// Checks what CBmpButton paints by giving each picture its own solid colour and reading pixels
// from a grab of the whole window. The fixture registers the pictures under small numbers, builds
// a skinned window at scale one and places the button at (20, 30). A test then calls SetSkin, sets
// the button's state, shows the window and compares colours. Tests of the large look must grow the
// window before SetSkin, because that call computes the button's size.
enum Art { kNormal = 1, kPressed = 2, kFocused = 3, kDisabled = 4, kMask = 5, kHoleMask = 6, kBigMask = 7 };
// A second set, so that a repeated SetSkin can be told from the first by colour. kMissing is never
// registered, so loading it fails.
enum Art2 { kNormal2 = 11, kPressed2 = 12, kMissing = 99 };

const QColor kNormalColor(200, 0, 0);
const QColor kPressedColor(0, 200, 0);
const QColor kFocusedColor(0, 0, 200);
const QColor kDisabledColor(128, 128, 128);
const QColor kNormal2Color(220, 220, 0);
const QColor kPressed2Color(0, 220, 220);

class BmpButtonTest : public ::testing::Test {
protected:
    // scoped_ receives art_ while it is still empty; the pictures added below are found later
    // because they are looked up when SetSkin runs.
    BmpButtonTest() : scoped_(art_)
    {
        const QSize size(10, 10);
        art_.Add(kNormal, Solid(size, kNormalColor));
        art_.Add(kPressed, Solid(size, kPressedColor));
        art_.Add(kFocused, Solid(size, kFocusedColor));
        art_.Add(kDisabled, Solid(size, kDisabledColor));
        art_.Add(kMask, Solid(size, Qt::white));
        art_.Add(kHoleMask, MaskWithHole(size, QRect(0, 0, 4, 4)));
        // Larger than the 10 x 10 pictures, so a button of this size can only have taken it from
        // the mask.
        art_.Add(kBigMask, Solid(QSize(34, 34), Qt::white));
        art_.Add(kNormal2, Solid(size, kNormal2Color));
        art_.Add(kPressed2, Solid(size, kPressed2Color));
        AddSchemeBackgrounds(art_, QSize(200, 100));
        window_.SetDotsPerInch(96, 96);
        window_.CreateSkinned(nullptr, false);
        window_.ApplyColorScheme(0);
        window_.SizeToBackground();
        // The window is the parent and deletes the button, so the fixture must not.
        button_ = new CBmpButton(&window_);
        button_->move(20, 30);
    }

    // The window in the large look (1.5 x 1.375), the button growing with it.
    void GrowWithLargeWindow()
    {
        window_.CreateSkinned(nullptr, true);
        window_.GrowWithWindow(*button_);
    }

    // Grabs the window and not the button alone, so the result includes whatever the mask lets
    // through. For a 10 x 10 button at (20, 30) the pixel read is (24, 34).
    QColor ButtonCentre() { return PixelAt(Grab(window_), button_->geometry().center()); }

    // Members are destroyed in reverse order: the window and its button go first, while the art
    // source and the registry behind it still exist.
    SkinArtRegistry art_;
    ScopedSkinArtSource scoped_;
    TestWindow window_;
    CBmpButton* button_;
};

// One combination of loaded pictures and button state with the colour it must give. The normal
// picture and the mask are present in every case.
struct FaceCase {
    const char* name;
    int pressed, focused, disabled; // the pictures SetSkin loads (0 = none)
    bool down, latched, focus, enabled;
    QColor expected;
};

class BmpButtonFaceTest : public BmpButtonTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(BmpButtonFaceTest, ShowsThePictureOfItsState)
{
    const FaceCase& c = GetParam();
    ASSERT_EQ(1, button_->SetSkin(kNormal, c.pressed, c.focused, c.disabled, kMask));
    // Takes the focus in the unfocused cases, since the button under test could otherwise hold it
    // once the window is active. It stands at x = 100, clear of the pixel that is read.
    auto* other = new CBmpButton(&window_);
    other->move(100, 30);
    window_.show();
    window_.activateWindow();
    // hasFocus() is true only in an active window, so the focus cases depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    (c.focus ? button_ : other)->setFocus();
    // Comes after setFocus() because a disabled widget cannot take the focus.
    button_->setEnabled(c.enabled);
    button_->setDown(c.down);
    button_->SetLatched(c.latched ? 1 : 0);
    ASSERT_EQ(c.focus, button_->hasFocus());
    EXPECT_EQ(c.expected, ButtonCentre()) << c.name;
}

// Down or latched asks for the pressed picture first, ahead of the disabled and focused ones. A
// picture given as 0 is passed over for the next that applies: latched and focused without a
// pressed picture shows the focused one, and held down with no state pictures at all shows the
// normal one.
INSTANTIATE_TEST_SUITE_P(
    Faces, BmpButtonFaceTest,
    ::testing::Values(
        FaceCase{"plain", kPressed, kFocused, kDisabled, false, false, false, true, kNormalColor},
        FaceCase{"held down", kPressed, kFocused, kDisabled, true, false, false, true, kPressedColor},
        FaceCase{"latched", kPressed, kFocused, kDisabled, false, true, false, true, kPressedColor},
        FaceCase{"latched beats focus", kPressed, kFocused, kDisabled, false, true, true, true,
                 kPressedColor},
        FaceCase{"latched beats disabled", kPressed, kFocused, kDisabled, false, true, false, false,
                 kPressedColor},
        FaceCase{"latched without pressed picture", 0, kFocused, kDisabled, false, true, true, true,
                 kFocusedColor},
        FaceCase{"focused", kPressed, kFocused, kDisabled, false, false, true, true, kFocusedColor},
        FaceCase{"focused without picture", kPressed, 0, kDisabled, false, false, true, true, kNormalColor},
        FaceCase{"disabled", kPressed, kFocused, kDisabled, false, false, false, false, kDisabledColor},
        FaceCase{"disabled without picture", kPressed, kFocused, 0, false, false, false, false, kNormalColor},
        FaceCase{"down without pressed picture", 0, 0, 0, true, false, false, true, kNormalColor}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Test names may not contain spaces: "latched beats focus" becomes latched_beats_focus.
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(BmpButtonTest, SetSkinSizesTheButtonToTheMaskTimesTheWindowsScaleWithoutMovingIt)
{
    GrowWithLargeWindow();
    EXPECT_EQ(1, button_->SetSkin(kNormal, kPressed, 0, 0, kBigMask));
    // 34 x 1.5 = 51 and 34 x 1.375 = 46.75, of which the fraction is dropped. The position is not
    // scaled.
    EXPECT_EQ(QRect(20, 30, 51, 46), button_->geometry());
}

TEST_F(BmpButtonTest, SetSkinWithFactorsOneTakesTheMaskSize)
{
    // A size unlike the mask's, so the check fails if SetSkin leaves the size alone.
    button_->resize(3, 3);
    EXPECT_EQ(1, button_->SetSkin(kNormal, 0, 0, 0, kBigMask));
    EXPECT_EQ(QRect(20, 30, 34, 34), button_->geometry());
}

// The colour after the failure tells whether the new state pictures had already replaced the old
// ones when the call gave up.
struct FailureCase {
    const char* name;
    int normal, pressed, mask;
    QColor shownAfter; // what the button shows after the failed call
};

class BmpButtonFailureTest : public BmpButtonTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BmpButtonFailureTest, FailsWithZeroAndKeepsItsSize)
{
    const FailureCase& c = GetParam();
    // A successful call first, so that there is a known picture and size for the failing call to
    // keep or replace.
    ASSERT_EQ(1, button_->SetSkin(kNormal, kPressed, 0, 0, kMask));
    const QRect before = button_->geometry();
    EXPECT_EQ(0, button_->SetSkin(c.normal, c.pressed, 0, 0, c.mask)) << c.name;
    EXPECT_EQ(before, button_->geometry()) << c.name;
    window_.show();
    EXPECT_EQ(c.shownAfter, ButtonCentre()) << c.name;
}

// State pictures are taken all together or not at all: in pressed_missing the new normal picture
// exists, yet the old one stays. The names go to the test framework unchanged, so they are written
// with underscores.
INSTANTIATE_TEST_SUITE_P(Failures, BmpButtonFailureTest,
                         ::testing::Values(
                             // The state pictures load, so they stay loaded although the call fails.
                             FailureCase{"mask_zero", kNormal2, kPressed2, 0, kNormal2Color},
                             FailureCase{"mask_missing", kNormal2, kPressed2, kMissing, kNormal2Color},
                             // A state picture that does not load leaves the button as it was.
                             FailureCase{"normal_zero", 0, kPressed2, kMask, kNormalColor},
                             FailureCase{"normal_missing", kMissing, kPressed2, kMask, kNormalColor},
                             FailureCase{"pressed_missing", kNormal2, kMissing, kMask, kNormalColor}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BmpButtonTest, MaskZeroStillLoadsThePressedPicture)
{
    ASSERT_EQ(1, button_->SetSkin(kNormal, kPressed, 0, 0, kMask));
    ASSERT_EQ(0, button_->SetSkin(kNormal2, kPressed2, 0, 0, 0));
    // The failure cases look only at the normal picture; latching brings up the pressed one, which
    // must be the new one too.
    button_->SetLatched(1);
    window_.show();
    EXPECT_EQ(kPressed2Color, ButtonCentre());
}

TEST_F(BmpButtonTest, WindowBackgroundShowsWhereTheMaskIsBlack)
{
    ASSERT_EQ(1, button_->SetSkin(kNormal, kPressed, 0, 0, kHoleMask));
    window_.show();
    const QImage shot = Grab(window_);
    // The button covers x 20 to 29 and y 30 to 39, so this is its own pixel (1, 1). The points
    // below are (5, 5), the last corner (9, 9) and the first pixel past that corner.
    EXPECT_EQ(SchemeColor(0), PixelAt(shot, QPoint(21, 31))); // inside the hole (0..3)
    EXPECT_EQ(kNormalColor, PixelAt(shot, QPoint(25, 35)));
    EXPECT_EQ(kNormalColor, PixelAt(shot, QPoint(29, 39)));
    EXPECT_EQ(SchemeColor(0), PixelAt(shot, QPoint(30, 40))); // beside the button
}

TEST_F(BmpButtonTest, ScaledButtonStretchesPictureAndMaskTogether)
{
    GrowWithLargeWindow();
    ASSERT_EQ(1, button_->SetSkin(kNormal, kPressed, 0, 0, kHoleMask));
    // 10 x 1.5 = 15 and 10 x 1.375 = 13.75, cut to 13.
    ASSERT_EQ(QSize(15, 13), button_->size());
    window_.show();
    const QImage shot = Grab(window_);
    // Pixel (4, 4) lies outside the unscaled hole, which ends at 3, so background here proves that
    // the mask was stretched.
    EXPECT_EQ(SchemeColor(0), PixelAt(shot, QPoint(20 + 4, 30 + 4))); // the hole is 6 x 5.5 now
    // Pixel (12, 10) lies beyond the unscaled 10 x 10 picture, so its colour proves that the
    // picture was stretched as well.
    EXPECT_EQ(kNormalColor, PixelAt(shot, QPoint(20 + 12, 30 + 10)));
}

TEST_F(BmpButtonTest, LatchedShowsPressedUntilUnlatched)
{
    ASSERT_EQ(1, button_->SetSkin(kNormal, kPressed, 0, 0, kMask));
    window_.show();
    button_->SetLatched(1);
    EXPECT_EQ(1, button_->IsLatched());
    EXPECT_EQ(kPressedColor, ButtonCentre());
    button_->SetLatched(0);
    EXPECT_EQ(0, button_->IsLatched());
    EXPECT_EQ(kNormalColor, ButtonCentre());
}

// Any positive value would be reported back as 1, as 7 is here, and -1 unlatches just as 0 does.
// No skin is loaded, so the latch does not depend on pictures.
TEST_F(BmpButtonTest, LatchFollowsTheSignOfItsArgument)
{
    button_->SetLatched(7);
    EXPECT_EQ(1, button_->IsLatched());
    button_->SetLatched(-1);
    EXPECT_EQ(0, button_->IsLatched());
}

// The latch is Qt's checked state, announced by toggled(); a click leaves it
// to the owner.
TEST_F(BmpButtonTest, LatchIsTheCheckedStateAndAClickLeavesIt)
{
    ASSERT_EQ(1, button_->SetSkin(kNormal, kPressed, 0, 0, kMask));
    window_.show();
    // Connected before the latch changes, so that the one signal from SetLatched(1) is caught.
    QSignalSpy toggled(button_, &QAbstractButton::toggled);
    button_->SetLatched(1);
    EXPECT_TRUE(button_->isCheckable());
    EXPECT_TRUE(button_->isChecked());
    ASSERT_EQ(1, toggled.count());
    EXPECT_TRUE(toggled.at(0).at(0).toBool());

    QSignalSpy clicked(button_, &QAbstractButton::clicked);
    QTest::mouseClick(button_, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(1, clicked.count());
    EXPECT_EQ(1, button_->IsLatched());
    // A plain checkable Qt button would flip on a click and send toggled() again; the count
    // staying at 1 shows that the latch was not even changed and set back.
    EXPECT_EQ(1, toggled.count());

    button_->setChecked(false); // Qt's own setter is the same latch
    EXPECT_EQ(0, button_->IsLatched());
    EXPECT_EQ(kNormalColor, ButtonCentre());
}

TEST_F(BmpButtonTest, ClickedByMouseAndBySpaceBar)
{
    ASSERT_EQ(1, button_->SetSkin(kNormal, kPressed, 0, 0, kMask));
    window_.show();
    // The space bar needs the button to have the focus in an active window; the mouse click does
    // not.
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    QSignalSpy clicked(button_, &QAbstractButton::clicked);
    QTest::mouseClick(button_, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(1, clicked.count());
    button_->setFocus();
    QTest::keyClick(button_, Qt::Key_Space);
    // The spy counts on from the mouse click, so the key press adds exactly one.
    EXPECT_EQ(2, clicked.count());
}

} // namespace
} // namespace korvo::test
