// The art loader: numbers that do not exist, masks made 1-bit, and the
// injectable source.
#include "tests/ui/skin/SkinFixtures.h"
#include "ui/skin/SkinArt.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace korvo::test {
namespace {

// Against an empty registry, zero, a negative number and an unknown one all give a null image
// instead of failing.
TEST(SkinArtLoaderTest, ZeroAndMissingNumbersGiveNullImages)
{
    SkinArtRegistry art;
    ScopedSkinArtSource scoped(art);
    EXPECT_TRUE(SkinArt::LoadPicture(0).isNull());
    EXPECT_TRUE(SkinArt::LoadPicture(-5).isNull());
    EXPECT_TRUE(SkinArt::LoadPicture(12345).isNull());
    EXPECT_TRUE(SkinArt::LoadMask(0).isNull());
    EXPECT_TRUE(SkinArt::LoadMask(12345).isNull());
}

TEST(SkinArtLoaderTest, MissingResourceNumberGivesNullImage)
{
    // No registry is installed in this test, so the number is looked up in the source that is in
    // place by default.
    EXPECT_TRUE(SkinArt::LoadPicture(999999).isNull());
    EXPECT_TRUE(SkinArt::LoadMask(999999).isNull());
}

TEST(SkinArtLoaderTest, PictureKeepsItsPixels)
{
    SkinArtRegistry art;
    art.Add(5, Solid(QSize(3, 2), QColor(10, 20, 30)));
    ScopedSkinArtSource scoped(art);
    const QImage picture = SkinArt::LoadPicture(5);
    EXPECT_EQ(QSize(3, 2), picture.size());
    // (2, 1) is the last pixel of a 3 x 2 picture.
    EXPECT_EQ(QColor(10, 20, 30), picture.pixelColor(2, 1));
}

TEST(SkinArtLoaderTest, MaskIsOneBitWithWhiteAsTheControl)
{
    // Four pixels cover the cases: white gives 1, black 0, grey 140 gives 1, and a pixel with
    // white colour but zero alpha gives 0, so transparency outweighs colour.
    QImage source(4, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgb(255, 255, 255));
    source.setPixel(1, 0, qRgb(0, 0, 0));
    source.setPixel(2, 0, qRgb(140, 140, 140));     // light grey counts as white
    source.setPixel(3, 0, qRgba(255, 255, 255, 0)); // transparent counts as black
    SkinArtRegistry art;
    art.Add(7, source);
    ScopedSkinArtSource scoped(art);
    const QImage mask = SkinArt::LoadMask(7);
    // The format is asserted first because pixelIndex has a meaning only for images with a colour
    // table.
    ASSERT_EQ(QImage::Format_Mono, mask.format());
    EXPECT_EQ(1, mask.pixelIndex(0, 0));
    EXPECT_EQ(0, mask.pixelIndex(1, 0));
    EXPECT_EQ(1, mask.pixelIndex(2, 0));
    EXPECT_EQ(0, mask.pixelIndex(3, 0));
    // The index alone does not settle the colour, as a 1-bit image may map 1 to either; here 1 has
    // to be white.
    EXPECT_EQ(QColor(Qt::white), mask.pixelColor(0, 0));
}

TEST(SkinArtLoaderTest, ScopedSourceRestoresThePreviousOne)
{
    SkinArtRegistry outer;
    outer.Add(1, Solid(QSize(1, 1), Qt::red));
    ScopedSkinArtSource outerScope(outer);
    {
        // The inner registry is empty and hides the outer one completely: number 1 is not looked
        // up further out.
        SkinArtRegistry inner;
        ScopedSkinArtSource innerScope(inner);
        EXPECT_TRUE(SkinArt::LoadPicture(1).isNull());
    }
    EXPECT_FALSE(SkinArt::LoadPicture(1).isNull());
}

// On screens that do not scale, the copies drawn at twice the size are never
// decoded (nothing would paint them) and the pictures themselves are painted.
TEST(SkinArtLoaderTest, SharpCopiesAreLeftAloneWhileNoScreenScales)
{
    // The test holds only when run without display scaling, so it stops here otherwise.
    ASSERT_LT(qGuiApp->devicePixelRatio(), 1.5);
    SkinArtRegistry art;
    art.Add(1, Solid(QSize(2, 2), Qt::red));
    art.AddSharp(1, Solid(QSize(4, 4), Qt::green));
    ScopedSkinArtSource scope(art);
    EXPECT_TRUE(SkinArt::LoadSharpPicture(1).isNull());
    EXPECT_TRUE(SkinArt::LoadSharpMask(1).isNull());
    const QImage picture = SkinArt::LoadPicture(1);
    const QImage sharp = Solid(QSize(4, 4), Qt::green);
    const struct {
        qreal ratio;
        const QImage* shown;
    } cases[] = {{1.0, &picture}, {1.25, &picture}, {1.5, &sharp}, {2.0, &sharp}, {3.0, &sharp}};
    // Addresses are compared because ForDevice returns a reference to one of its arguments, not a
    // copy. A caller must therefore keep both images alive. The switch to the sharp copy lies
    // above 1.25 and no higher than 1.5.
    for (const auto& c : cases)
        EXPECT_EQ(&SkinArt::ForDevice(picture, sharp, c.ratio), c.shown) << c.ratio;
    // With no sharp copy the picture is used even at ratio 2.
    EXPECT_EQ(&SkinArt::ForDevice(picture, QImage(), 2.0), &picture);
}

} // namespace
} // namespace korvo::test
