// The skin on a display that scales by two (this suite runs with
// QT_SCALE_FACTOR=2): every picture has a copy drawn at twice its size, and
// what the windows and buttons paint there comes pixel for pixel from that
// copy, not from the picture enlarged.
#include "tests/ui/skin/SkinFixtures.h"
#include "ui/panels/AboutDlg.h"
#include "ui/skin/ArtTable.h"
#include "ui/skin/BmpButton.h"
#include "ui/skin/SkinArt.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace korvo::test {
namespace {

// A picture of 1-pixel stripes, which no enlargement of a smaller picture
// can give.
QImage Stripes(QSize size, QColor a, QColor b)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, (x + y) % 2 ? a : b);
    return image;
}

// What the widget put on the device's pixels.
QImage DevicePixels(QWidget& widget)
{
    const QPixmap grabbed = widget.grab();
    EXPECT_EQ(grabbed.devicePixelRatio(), 2.0);
    return grabbed.toImage().convertToFormat(QImage::Format_RGB32);
}

int DifferingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

TEST(SharpArtTest, TheDisplayScalesByTwo)
{
    QWidget widget;
    EXPECT_EQ(widget.devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
}

TEST(SharpArtTest, WindowAndButtonPaintTheirSharpCopiesOnePixelPerDevicePixel)
{
    SkinArtRegistry art;
    const ScopedSkinArtSource scoped(art);
    art.Add(TestWindow::kBackgrounds[0], Solid(QSize(40, 20), Qt::blue));
    const QImage sharpBackground = Stripes(QSize(80, 40), QColor(10, 20, 30), QColor(200, 210, 220));
    art.AddSharp(TestWindow::kBackgrounds[0], sharpBackground);
    art.Add(1, Solid(QSize(8, 8), Qt::red));
    const QImage sharpFace = Stripes(QSize(16, 16), Qt::yellow, Qt::darkGreen);
    art.AddSharp(1, sharpFace);
    art.Add(2, Solid(QSize(8, 8), Qt::white));
    art.AddSharp(2, Solid(QSize(16, 16), Qt::white));

    TestWindow window;
    window.SetDotsPerInch(96, 96);
    window.CreateSkinned(nullptr, false);
    window.ApplyColorScheme(0);
    window.SizeToBackground();
    EXPECT_EQ(window.size(), QSize(40, 20)) << "laid out in the picture's pixels";
    EXPECT_EQ(DevicePixels(window), sharpBackground);

    CBmpButton button;
    ASSERT_EQ(button.SetSkin(1, 0, 0, 0, 2), 1);
    EXPECT_EQ(button.size(), QSize(8, 8));
    EXPECT_EQ(DevicePixels(button), sharpFace);
}

// The large look stretches the background by about 1.5: on a display that
// scales by two its face takes the copy drawn at three times the size.
TEST(SharpArtTest, TheLargeLookPaintsTheBackgroundDrawnAtThreeTimes)
{
    SkinArtRegistry art;
    const ScopedSkinArtSource scoped(art);
    const int number = TestWindow::kBackgrounds[0];
    art.Add(number, Solid(QSize(40, 20), Qt::blue));
    art.AddSharp(number, Solid(QSize(80, 40), Qt::red));
    art.AddSharp(number, Solid(QSize(120, 60), Qt::green), 3);
    const struct {
        bool large;
        QColor shown;
    } cases[] = {{false, Qt::red}, {true, Qt::green}};
    for (const auto& c : cases) {
        TestWindow window;
        window.SetDotsPerInch(96, 96);
        window.CreateSkinned(nullptr, c.large);
        window.ApplyColorScheme(0);
        window.SizeToBackground();
        const QImage pixels = DevicePixels(window);
        EXPECT_EQ(pixels.pixelColor(pixels.width() / 2, pixels.height() / 2), c.shown) << c.large;
    }
}

TEST(SharpArtTest, WithoutASharpCopyThePictureIsStillShown)
{
    SkinArtRegistry art;
    const ScopedSkinArtSource scoped(art);
    art.Add(TestWindow::kBackgrounds[0], Solid(QSize(40, 20), Qt::blue));
    TestWindow window;
    window.CreateSkinned(nullptr, false);
    window.ApplyColorScheme(0);
    window.SizeToBackground();
    const QImage pixels = DevicePixels(window);
    ASSERT_EQ(pixels.size(), QSize(80, 40));
    EXPECT_EQ(pixels.pixelColor(79, 39), QColor(Qt::blue));
}

TEST(SharpArtTest, EveryPictureHasASharpCopyDrawnAtTwiceItsSizeAndBackgroundsAtThree)
{
    for (const ArtEntry& entry : GetArtTable()) {
        const QImage picture = entry.kind == ArtKind::Mask ? SkinArt::LoadMask(entry.number)
                                                           : SkinArt::LoadPicture(entry.number);
        const QImage sharp = entry.kind == ArtKind::Mask ? SkinArt::LoadSharpMask(entry.number)
                                                         : SkinArt::LoadSharpPicture(entry.number);
        ASSERT_FALSE(sharp.isNull()) << entry.number;
        EXPECT_EQ(sharp.size(), picture.size() * 2) << entry.number;
        EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(picture.size())) << entry.number;
        if (entry.IsBackground()) {
            const QImage sharper = SkinArt::LoadSharpPicture(entry.number, 3);
            EXPECT_EQ(sharper.size(), picture.size() * 3) << entry.number;
            EXPECT_EQ(sharper.deviceIndependentSize(), QSizeF(picture.size())) << entry.number;
        }
    }
}

// The real main window: its face on the device is the sharp background, and
// that is drawn anew, not the picture enlarged (which would repeat each
// pixel in a 2 x 2 block).
TEST(SharpArtTest, TheMainWindowsFaceIsTheSharpDrawing)
{
    CSkinnedWindow window(SkinWindow::Main);
    window.SetDotsPerInch(96, 96);
    window.CreateSkinned(nullptr, false);
    window.ApplyColorScheme(0);
    window.SizeToBackground();
    const int number = GetBackgroundNumbers(SkinWindow::Main)[0];
    const QImage sharp = SkinArt::LoadSharpPicture(number);
    const QImage pixels = DevicePixels(window);
    ASSERT_EQ(pixels.size(), sharp.size());
    EXPECT_EQ(DifferingPixels(pixels, sharp.convertToFormat(QImage::Format_RGB32)), 0);

    const QImage enlarged = SkinArt::LoadPicture(number).scaled(sharp.size());
    EXPECT_GT(DifferingPixels(pixels, enlarged), pixels.width() * pixels.height() / 20)
        << "the sharp copy is only the picture enlarged";
}

TEST(SharpArtTest, TheAboutBoxShowsItsPictureDrawnAtTwiceTheSize)
{
    CAboutDlg about;
    const auto* picture = about.findChild<QLabel*>(QStringLiteral("1123"));
    ASSERT_NE(picture, nullptr);
    const QPixmap shown = picture->pixmap();
    const QImage sharp = SkinArt::LoadSharpPicture(ArtNumber(Art::AboutPicture));
    EXPECT_EQ(shown.devicePixelRatio(), 2.0);
    EXPECT_EQ(shown.size(), sharp.size());
}

} // namespace
} // namespace korvo::test
