// The bitmap overlay: loading and sizing, and that its dark pixels darken
// what lies beneath while white leaves it.
#include "ui/skin/SkinBitmap.h"

#include "tests/ui/skin/SkinFixtures.h"
#include "ui/skin/SkinArt.h"

#include <gtest/gtest.h>

namespace korvo::test {
namespace {

// Puts a CSkinBitmap on a TestWindow with a solid background, grabs the window and compares single
// pixels with the colour expected from multiplying the picture by what lies beneath. The fixture
// fills the registry, then builds the window, then the overlay, because the later steps load art
// by number. kMissing is never registered, so it stands for a number that fails to load.
enum Art { kScale = 1, kOther = 2, kMissing = 99 };

// A picture whose left half is white and right half mid grey.
QImage HalfGrey(QSize size)
{
    QImage image = Solid(size, Qt::white);
    QPainter painter(&image);
    // The right part takes the remainder of the width, so an odd width leaves no unpainted column.
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()),
                     QColor(128, 128, 128));
    return image;
}

class SkinBitmapTest : public ::testing::Test {
protected:
    SkinBitmapTest() : scoped_(art_)
    {
        art_.Add(kScale, HalfGrey(QSize(40, 10)));
        art_.Add(kOther, Solid(QSize(34, 34), Qt::black));
        AddSchemeBackgrounds(art_, QSize(200, 100));
        window_.SetDotsPerInch(96, 96);
        window_.CreateSkinned(nullptr, false);
        window_.ApplyColorScheme(5);
        window_.SizeToBackground();
        bitmap_ = new CSkinBitmap(&window_);
        bitmap_->move(30, 20);
    }

    // The order matters: scoped_ needs a constructed art_, and window_ is destroyed first, while
    // the art source is still installed.
    SkinArtRegistry art_;
    ScopedSkinArtSource scoped_;
    TestWindow window_;
    CSkinBitmap* bitmap_;
};

QColor Times(QColor under, double factor)
{
    return QColor(static_cast<int>(under.red() * factor), static_cast<int>(under.green() * factor),
                  static_cast<int>(under.blue() * factor));
}

void ExpectNear(QColor expected, QColor actual)
{
    // The cast in Times cuts off fractions, so a channel may differ slightly from the painted one.
    EXPECT_NEAR(expected.red(), actual.red(), 2);
    EXPECT_NEAR(expected.green(), actual.green(), 2);
    EXPECT_NEAR(expected.blue(), actual.blue(), 2);
}

TEST_F(SkinBitmapTest, SetBitmapSizesWithTheWindowsScaleWithoutMoving)
{
    window_.CreateSkinned(nullptr, true); // 1.5 x 1.375
    window_.GrowWithWindow(*bitmap_);
    EXPECT_EQ(1, bitmap_->SetBitmap(kOther));
    // 34 * 1.5 is 51, and 34 * 1.375 is 46.75, which is cut to 46.
    EXPECT_EQ(QRect(30, 20, 51, 46), bitmap_->geometry());
}

TEST_F(SkinBitmapTest, ZeroOrMissingNumberFailsAndKeepsThePicture)
{
    ASSERT_EQ(1, bitmap_->SetBitmap(kScale));
    EXPECT_EQ(0, bitmap_->SetBitmap(0));
    EXPECT_EQ(0, bitmap_->SetBitmap(kMissing));
    EXPECT_EQ(QSize(40, 10), bitmap_->size());
    EXPECT_EQ(QSize(40, 10), bitmap_->Bitmap().size());
}

TEST_F(SkinBitmapTest, WithoutFillDarkPixelsMultiplyTheWindowBackground)
{
    ASSERT_EQ(1, bitmap_->SetBitmap(kScale));
    window_.show();
    const QImage shot = Grab(window_);
    // The overlay covers x 30 to 69: 35 lies in its white half, 65 in the grey half that starts at
    // 50.
    EXPECT_EQ(SchemeColor(5), PixelAt(shot, QPoint(35, 25))); // under white
    ExpectNear(Times(SchemeColor(5), 128.0 / 255.0), PixelAt(shot, QPoint(65, 25)));
}

TEST_F(SkinBitmapTest, WithFillDarkPixelsMultiplyTheFillColour)
{
    bitmap_->fillColor = 0xF5DBB0;
    bitmap_->fillFlag = 1;
    ASSERT_EQ(1, bitmap_->SetBitmap(kScale));
    window_.show();
    const QImage shot = Grab(window_);
    // 0xF5DBB0 holds red in its low byte: B0 is 176, DB is 219, F5 is 245.
    EXPECT_EQ(QColor(176, 219, 245), PixelAt(shot, QPoint(35, 25)));
    ExpectNear(Times(QColor(176, 219, 245), 128.0 / 255.0), PixelAt(shot, QPoint(65, 25)));
    EXPECT_EQ(SchemeColor(5), PixelAt(shot, QPoint(75, 25))); // beside the control
}

} // namespace
} // namespace korvo::test
