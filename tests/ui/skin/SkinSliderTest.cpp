// The skinned slider: thumb pictures and their failures, the thumb centred on
// the thumb rectangle, the pressed thumb while held, the groove shown or never
// shown, the swallowed key releases and the moved and committed reports.
#include "ui/skin/SkinSlider.h"

#include "tests/ui/skin/SkinFixtures.h"
#include "ui/skin/SkinArt.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace korvo::test {
namespace {

// Drives a CSkinSlider with synthetic mouse, key and wheel events and checks two things: what it
// paints, found by exact colour in a grab of the window, and what it reports through Moved and
// Committed. The thumb pictures are solid colours, so BoxOf can tell which one is showing and
// where. Painting tests load the thumb pictures and show the window before they grab it. Reporting
// tests attach a Reports recorder after setting the start value and then compare the order of the
// signals and their positions.
enum Art {
    kThumb = 1,
    kPressed = 2,
    kMask = 3,
    kWideThumb = 4,
    kWideMask = 5,
    kTinyThumb = 6,
    kTinyMask = 7
};
// kThumb2 has the size of kThumb and differs only in colour, so a grab tells which of them is
// loaded. kMissing is never registered.
enum Art2 { kThumb2 = 11, kMissing = 99 };

// These colours differ from each other and from the background of scheme 3, so an exact match
// identifies a thumb.
const QColor kThumbColor(250, 0, 0);
const QColor kPressedColor(0, 250, 0);
const QColor kThumb2Color(250, 250, 0);

class SkinSliderTest : public ::testing::Test {
protected:
    SkinSliderTest() : scoped_(art_)
    {
        art_.Add(kThumb, Solid(QSize(7, 12), kThumbColor));
        art_.Add(kPressed, Solid(QSize(7, 12), kPressedColor));
        // An all-white mask lets the whole picture through, so the box found on screen has the
        // picture's full size.
        art_.Add(kMask, Solid(QSize(7, 12), Qt::white));
        art_.Add(kWideThumb, Solid(QSize(11, 12), kThumbColor));
        art_.Add(kWideMask, Solid(QSize(11, 12), Qt::white));
        art_.Add(kTinyThumb, Solid(QSize(4, 4), kThumbColor));
        art_.Add(kTinyMask, Solid(QSize(4, 4), Qt::white));
        art_.Add(kThumb2, Solid(QSize(7, 12), kThumb2Color));
        AddSchemeBackgrounds(art_, QSize(300, 100));
        window_.SetDotsPerInch(96, 96);
        window_.CreateSkinned(nullptr, false);
        window_.ApplyColorScheme(3);
        window_.SizeToBackground();
        slider_ = new CSkinSlider(&window_);
        // The slider covers x 20 to 220 of the window. BoxOf subtracts that offset, while the
        // groove tests add it.
        slider_->setGeometry(20, 40, 201, 20);
        slider_->setRange(0, 100);
    }

    // The bounding box of the pixels of a colour in the slider's area of the
    // grabbed window, in the slider's coordinates.
    QRect BoxOf(QColor color)
    {
        const QImage shot = Grab(window_);
        // A null rectangle united with another gives the other, so the box starts at the first
        // match and stays empty if there is none.
        QRect box;
        const QRect area = slider_->geometry();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shot.pixelColor(x, y) == color)
                    box |= QRect(x - area.left(), y - area.top(), 1, 1);
        return box;
    }

    // Sends one left-button event straight to the slider and returns when it has been handled, so
    // the caller can check the result on the next line. The buttons argument is the state after
    // the event: LeftButton while held, NoButton on release.
    void SendMouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, slider_->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(slider_, &event);
    }

    // The window, and the slider with it, is destroyed before the art source and the registry.
    SkinArtRegistry art_;
    ScopedSkinArtSource scoped_;
    TestWindow window_;
    CSkinSlider* slider_;
};

// Two picture numbers, which have to name pictures of the same size, and the slider value to test
// them at.
struct ThumbCase {
    int thumb, mask, value;
};

class SkinSliderThumbTest : public SkinSliderTest, public ::testing::WithParamInterface<ThumbCase> {};

TEST_P(SkinSliderThumbTest, ThumbIsCentredOnTheThumbRectangle)
{
    const ThumbCase& c = GetParam();
    ASSERT_EQ(1, slider_->SetThumbBitmaps(c.thumb, kPressed, c.mask));
    slider_->setValue(c.value);
    window_.show();
    const QRect thumbRect = slider_->ThumbRect();
    const QRect box = BoxOf(kThumbColor);
    // The mask decides which pixels are painted, so the box is compared with the mask's size.
    const QSize pictureSize = art_.Image(c.mask).size();
    ASSERT_EQ(pictureSize, box.size());
    // Both sides use the same integer halves, so odd and even sizes compare alike: a width of 7
    // has its centre at offset 3, 11 at 5 and 4 at 2.
    EXPECT_EQ(thumbRect.x() + thumbRect.width() / 2, box.x() + pictureSize.width() / 2);
    EXPECT_EQ(thumbRect.y() + thumbRect.height() / 2, box.y() + pictureSize.height() / 2);
    // ThumbCentreX has to agree with where the thumb is really painted, not only with ThumbRect.
    EXPECT_EQ(slider_->ThumbCentreX(c.value), box.x() + pictureSize.width() / 2);
}

// Both ends and the middle with the usual thumb, then a wider one at an uneven value and a small
// one with even sides, where rounding could shift the centre.
INSTANTIATE_TEST_SUITE_P(Thumbs, SkinSliderThumbTest,
                         ::testing::Values(ThumbCase{kThumb, kMask, 0}, ThumbCase{kThumb, kMask, 50},
                                           ThumbCase{kThumb, kMask, 100},
                                           ThumbCase{kWideThumb, kWideMask, 37},
                                           ThumbCase{kTinyThumb, kTinyMask, 50}));

TEST_F(SkinSliderTest, ThumbTravelsTheWholeWidth)
{
    ASSERT_EQ(1, slider_->SetThumbBitmaps(kThumb, kPressed, kMask));
    window_.show();
    slider_->setValue(0);
    // The picture is 7 wide in a slider of 201, so its left edge runs from 0 to 194 and its right
    // edge ends at 200.
    EXPECT_EQ(0, BoxOf(kThumbColor).left());
    slider_->setValue(100);
    EXPECT_EQ(slider_->width() - 1, BoxOf(kThumbColor).right());
}

TEST_F(SkinSliderTest, PressedThumbWhileHeld)
{
    ASSERT_EQ(1, slider_->SetThumbBitmaps(kThumb, kPressed, kMask));
    slider_->setValue(50);
    window_.show();
    // The press has to land on the thumb; beside it the slider would page and not be held.
    const QPoint thumb = slider_->ThumbRect().center();
    SendMouse(QEvent::MouseButtonPress, thumb, Qt::LeftButton);
    ASSERT_TRUE(slider_->isSliderDown());
    EXPECT_FALSE(BoxOf(kPressedColor).isEmpty());
    // The pressed picture replaces the normal one and is not drawn over part of it.
    EXPECT_TRUE(BoxOf(kThumbColor).isEmpty());
    SendMouse(QEvent::MouseButtonRelease, thumb, Qt::NoButton);
    EXPECT_TRUE(BoxOf(kPressedColor).isEmpty());
    EXPECT_FALSE(BoxOf(kThumbColor).isEmpty());
}

struct ThumbFailureCase {
    const char* name;
    int thumb, pressed, mask;
    // What SetThumbBitmaps returns: 1 when all three pictures load, 0 otherwise.
    int result;
    QColor shown; // the thumb picture shown afterwards
};

class SkinSliderFailureTest : public SkinSliderTest,
                              public ::testing::WithParamInterface<ThumbFailureCase> {};

TEST_P(SkinSliderFailureTest, StopsAtTheFirstZeroOrMissingNumber)
{
    const ThumbFailureCase& c = GetParam();
    // Loads a full working set first, so that the failing call has pictures to keep or replace.
    ASSERT_EQ(1, slider_->SetThumbBitmaps(kThumb, kPressed, kMask));
    EXPECT_EQ(c.result, slider_->SetThumbBitmaps(c.thumb, c.pressed, c.mask)) << c.name;
    window_.show();
    EXPECT_FALSE(BoxOf(c.shown).isEmpty()) << c.name;
}

// The numbers are handled in the order thumb, pressed, mask, and the first bad one ends the call.
// A bad thumb therefore leaves the old picture showing, while a later failure already shows
// kThumb2. Both thumbs are 7 by 12, so the mask kept from the first call fits either.
INSTANTIATE_TEST_SUITE_P(
    Failures, SkinSliderFailureTest,
    ::testing::Values(ThumbFailureCase{"thumb_zero", 0, kPressed, kMask, 0, kThumbColor},
                      ThumbFailureCase{"thumb_missing", kMissing, kPressed, kMask, 0, kThumbColor},
                      // The thumb loaded before the failure stays replaced.
                      ThumbFailureCase{"pressed_zero", kThumb2, 0, kMask, 0, kThumb2Color},
                      ThumbFailureCase{"mask_missing", kThumb2, kPressed, kMissing, 0, kThumb2Color},
                      ThumbFailureCase{"all_load", kThumb2, kPressed, kMask, 1, kThumb2Color}),
    [](const auto& info) { return std::string(info.param.name); });

// Pixels of the slider's area, outside the thumb, that differ from the
// window background.
int ForeignPixels(const QImage& shot, QRect area, QRect thumb, QColor background)
{
    // The area and the thumb must both be in the coordinates of the grabbed window, or the wrong
    // pixels are left out.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!thumb.contains(x, y) && shot.pixelColor(x, y) != background)
                ++count;
    return count;
}

TEST_F(SkinSliderTest, CaptureAtChannelNeverShowsAGroove)
{
    slider_->captureAtChannel = true;
    ASSERT_EQ(1, slider_->SetThumbBitmaps(kThumb, kPressed, kMask));
    slider_->setValue(10);
    window_.show();
    // ThumbRect is in the slider's coordinates; adding pos() turns it into the window's, which the
    // grab uses.
    const QRect thumb = slider_->ThumbRect().translated(slider_->pos());
    EXPECT_EQ(0, ForeignPixels(Grab(window_), slider_->geometry(), thumb, SchemeColor(3)));
}

TEST_F(SkinSliderTest, WithoutCaptureAtChannelThePlatformGrooveShows)
{
    ASSERT_EQ(1, slider_->SetThumbBitmaps(kThumb, kPressed, kMask));
    slider_->setValue(10);
    window_.show();
    const QRect thumb = slider_->ThumbRect().translated(slider_->pos());
    const QImage first = Grab(window_);
    // The groove's look depends on the platform style, so only a modest number of differing pixels
    // is asked for.
    EXPECT_GT(ForeignPixels(first, slider_->geometry(), thumb, SchemeColor(3)), 20);
    // The groove was drawn once and is kept: wherever the thumb goes, the
    // rest of the slider looks the same.
    slider_->setValue(90);
    const QImage moved = Grab(window_);
    const QRect movedThumb = slider_->ThumbRect().translated(slider_->pos());
    const QRect area = slider_->geometry();
    int changed = 0;
    // Leaves out the thumb's old and new places, since each holds the thumb in only one of the two
    // grabs.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!thumb.contains(x, y) && !movedThumb.contains(x, y) && first.pixel(x, y) != moved.pixel(x, y))
                ++changed;
    EXPECT_EQ(0, changed);
}

TEST_F(SkinSliderTest, SwallowsKeyReleasesOfArrowsSpaceAndEscape)
{
    // Qt passes a key event that a widget ignores on to its parent, so a filter on the window
    // counts just the releases the slider let through. Returning false leaves the event to be
    // handled as usual.
    struct Counter : QObject {
        int releases = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyRelease)
                ++releases;
            return false;
        }
    } counter;
    window_.installEventFilter(&counter);
    for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Space, Qt::Key_Escape}) {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(slider_, &release);
    }
    EXPECT_EQ(0, counter.releases);
    // The counter-check: a key outside the list does reach the window, so the zero above is not
    // due to a filter that sees nothing.
    QKeyEvent other(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(slider_, &other);
    EXPECT_EQ(1, counter.releases);
}

// What the slider reported, in order: 'm' for Moved, 'c' for Committed,
// with the positions.
struct Reports {
    // The lambdas keep this pointer, so the object must stay where it was built; its QObject
    // member already rules out copying and moving.
    explicit Reports(CSkinSlider& slider)
    {
        QObject::connect(&slider, &CSkinSlider::Moved, &context,
                         [this](int position) { Add('m', position); });
        QObject::connect(&slider, &CSkinSlider::Committed, &context,
                         [this](int position) { Add('c', position); });
    }
    void Add(char kind, int position)
    {
        kinds += kind;
        positions.push_back(position);
    }
    QObject context; // the connections end with the reports
    std::string kinds;
    std::vector<int> positions;
};

TEST_F(SkinSliderTest, DragMovesThenCommitsOnceWhereTheThumbWasLetGo)
{
    ASSERT_EQ(1, slider_->SetThumbBitmaps(kThumb, kPressed, kMask));
    slider_->setValue(50);
    window_.show();
    // Attached after setValue, so that nothing from the setup can get into the record.
    Reports reports(*slider_);
    const QPoint start = slider_->ThumbRect().center();
    SendMouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // The thumb has 194 pixels of travel for 100 values, so each 20 pixel step is worth about 10
    // values and gives a report of its own.
    SendMouse(QEvent::MouseMove, start + QPoint(20, 0), Qt::LeftButton);
    SendMouse(QEvent::MouseMove, start + QPoint(40, 0), Qt::LeftButton);
    EXPECT_TRUE(slider_->isSliderDown());
    // Released at the place of the last move, so the commit must repeat that move's position.
    SendMouse(QEvent::MouseButtonRelease, start + QPoint(40, 0), Qt::NoButton);
    EXPECT_EQ("mmc", reports.kinds);
    EXPECT_GT(reports.positions.back(), 50);
    EXPECT_EQ(reports.positions[1], reports.positions.back());
    EXPECT_EQ(reports.positions.back(), slider_->value());
    EXPECT_FALSE(slider_->isSliderDown());
}

TEST_F(SkinSliderTest, ThumbHeldAndLetGoWithoutMovingCommitsOnce)
{
    ASSERT_EQ(1, slider_->SetThumbBitmaps(kThumb, kPressed, kMask));
    slider_->setValue(50);
    window_.show();
    Reports reports(*slider_);
    const QPoint start = slider_->ThumbRect().center();
    SendMouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, start, Qt::NoButton);
    // The value never changed, so there is no move to report, yet letting go still commits.
    EXPECT_EQ("c", reports.kinds);
    EXPECT_EQ(std::vector<int>{50}, reports.positions);
}

TEST_F(SkinSliderTest, ClickBesideTheThumbPagesThenCommits)
{
    ASSERT_EQ(1, slider_->SetThumbBitmaps(kThumb, kPressed, kMask));
    slider_->setPageStep(10);
    slider_->setValue(50);
    window_.show();
    Reports reports(*slider_);
    // Five pixels from the right end, while the thumb stands near the middle at value 50, so the
    // press cannot hit it.
    const QPoint right(slider_->width() - 5, slider_->height() / 2);
    SendMouse(QEvent::MouseButtonPress, right, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, right, Qt::NoButton);
    EXPECT_EQ("mc", reports.kinds);
    // Only the direction is checked, not the distance of one page.
    EXPECT_GT(slider_->value(), 50);
    EXPECT_EQ(slider_->value(), reports.positions.back());
}

// Arrows commit each step; Page, Home and End move while the key is down and
// commit when it comes up.
TEST_F(SkinSliderTest, KeysCommitArrowsAtOnceAndOtherKeysOnRelease)
{
    // Gives the 60 and 40 expected for the Page keys below. No pictures are loaded and the window
    // is not shown, as the keys need neither.
    slider_->setPageStep(10);
    struct Case {
        Qt::Key key;
        const char* kinds;
        int position; // from 50
    } cases[] = {
        {Qt::Key_Right, "c", 51},     {Qt::Key_Left, "c", 49}, {Qt::Key_Up, "c", 51},
        {Qt::Key_End, "mc", 100},     {Qt::Key_Home, "mc", 0}, {Qt::Key_PageUp, "mc", 60},
        {Qt::Key_PageDown, "mc", 40},
    };
    for (const Case& c : cases) {
        slider_->setValue(50);
        // A new recorder for each key; the one before has gone, and its connections with it.
        Reports reports(*slider_);
        // Sends both the press and the release, so a commit made on release is recorded too.
        QTest::keyClick(slider_, c.key);
        EXPECT_EQ(c.kinds, reports.kinds) << c.key;
        EXPECT_EQ(c.position, slider_->value()) << c.key;
        EXPECT_EQ(c.position, reports.positions.back()) << c.key;
    }
}

TEST_F(SkinSliderTest, WheelCommitsOncePerTurn)
{
    slider_->setValue(50);
    Reports reports(*slider_);
    const QPoint at(10, 10);
    // An angle of 120 is one notch of an ordinary mouse wheel.
    QWheelEvent wheel(at, slider_->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider_, &wheel);
    EXPECT_EQ("c", reports.kinds);
    // How far one notch goes depends on the system's scroll setting, so only a change is required.
    EXPECT_NE(50, slider_->value());
    EXPECT_EQ(slider_->value(), reports.positions.back());
}

} // namespace
} // namespace korvo::test
