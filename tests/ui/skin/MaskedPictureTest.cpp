// A picture through its mask: outside the mask nothing is left, inside the
// picture is untouched, and a mask of another size is stretched to fit.
#include "ui/skin/MaskedPicture.h"

#include "tests/ui/skin/SkinFixtures.h"
#include "ui/skin/SkinArt.h"

#include <gtest/gtest.h>

namespace korvo::test {
namespace {

QImage LoadedMask(const QImage& source)
{
    SkinArtRegistry art;
    art.Add(1, source);
    ScopedSkinArtSource scoped(art);
    return SkinArt::LoadMask(1);
}

TEST(MaskedPictureTest, PixelsOutsideTheMaskBecomeTransparent)
{
    const QImage mask = LoadedMask(MaskWithHole(QSize(10, 10), QRect(0, 0, 3, 3)));
    const QImage result = MaskedPicture(Solid(QSize(10, 10), QColor(200, 10, 10)), mask);
    EXPECT_EQ(0, qAlpha(result.pixel(2, 2)));
    EXPECT_EQ(qRgb(200, 10, 10), result.pixel(3, 3));
    EXPECT_EQ(qRgb(200, 10, 10), result.pixel(9, 9));
}

TEST(MaskedPictureTest, SmallerMaskIsStretchedOverThePicture)
{
    const QImage mask = LoadedMask(MaskWithHole(QSize(5, 5), QRect(0, 0, 2, 2)));
    const QImage result = MaskedPicture(Solid(QSize(10, 10), Qt::blue), mask);
    EXPECT_EQ(0, qAlpha(result.pixel(3, 3)));
    EXPECT_EQ(255, qAlpha(result.pixel(4, 4)));
}

TEST(MaskedPictureTest, WithoutMaskThePictureIsWhole)
{
    const QImage picture = Solid(QSize(4, 4), Qt::green);
    EXPECT_EQ(picture, MaskedPicture(picture, QImage()));
}

} // namespace
} // namespace korvo::test
