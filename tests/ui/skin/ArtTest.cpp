// The skin's pictures as the windows load them from the resource linked into korvo_ui:
// every number of the table at its size, masks that fit their pictures, one background
// per scheme, and art drawn for the controls' places.
#include "ui/skin/ArtTable.h"
#include "ui/skin/TemplateMetrics.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QStyle>
#include <gtest/gtest.h>

namespace korvo {
namespace {

const QRgb kDialBlue = qRgb(0xB0, 0xDB, 0xF5);

QImage LoadArt(int number)
{
    return QImage(QStringLiteral(":/skin/%1.png").arg(number));
}

bool IsOneBitBlackAndWhite(const QImage& image)
{
    if (image.depth() != 1 || image.colorCount() != 2) {
        return false;
    }
    const QSet<QRgb> colours{qRgb(0, 0, 0), qRgb(255, 255, 255)};
    return colours.contains(image.color(0) | 0xFF000000u) && colours.contains(image.color(1) | 0xFF000000u) &&
           image.color(0) != image.color(1);
}

bool IsWhite(const QImage& mask, int x, int y)
{
    return qGray(mask.pixel(x, y)) > 128;
}

const ArtPlace& PlaceOf(SkinWindow window, int control)
{
    for (const ArtPlace& place : GetArtLayout(window)) {
        if (place.control == control) {
            return place;
        }
    }
    throw std::logic_error("no such control in the layout");
}

QRect PixelsOf(SkinWindow window, int control, const TemplateMetrics& metrics)
{
    const ArtPlace& place = PlaceOf(window, control);
    return DluRectToPixels(metrics, place.x, place.y, place.width, place.height);
}

TEST(ArtTest, ResourceReachesProgramsThatLinkTheWindowsLibrary)
{
    EXPECT_TRUE(QFile(QStringLiteral(":/skin/130.png")).exists());
}

TEST(ArtTest, EveryNumberLoadsAtItsBindingSize)
{
    ASSERT_EQ(GetArtTable().size(), 111u); // 99, then the equaliser panel's 12 from 400
    for (const ArtEntry& entry : GetArtTable()) {
        SCOPED_TRACE(entry.number);
        const QImage image = LoadArt(entry.number);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(entry.width, entry.height));
        EXPECT_EQ(FindArt(entry.number), &entry);
    }
    EXPECT_EQ(FindArt(0), nullptr);
    EXPECT_EQ(FindArt(251), nullptr);
}

TEST(ArtTest, MasksAreOneBitBlackAndWhiteAndPicturesAreNot)
{
    for (const ArtEntry& entry : GetArtTable()) {
        SCOPED_TRACE(entry.number);
        EXPECT_EQ(IsOneBitBlackAndWhite(LoadArt(entry.number)), entry.IsMask());
    }
}

bool IsButtonOrThumbPicture(const ArtEntry& entry)
{
    switch (entry.kind) {
    case ArtKind::Picture:
    case ArtKind::PressedPicture:
    case ArtKind::DisabledPicture:
    case ArtKind::Thumb:
    case ArtKind::PressedThumb:
        return true;
    default:
        return false;
    }
}

// Each button or thumb picture has the one mask of its shape and look: same size, and
// nothing of the picture lies outside it (the pixels a mask hides are black).
TEST(ArtTest, EveryButtonPictureHasOneMaskThatFitsIt)
{
    for (const ArtEntry& picture : GetArtTable()) {
        if (!IsButtonOrThumbPicture(picture)) {
            continue;
        }
        SCOPED_TRACE(picture.number);
        std::vector<const ArtEntry*> masks;
        for (const ArtEntry& mask : GetArtTable()) {
            if (mask.IsMask() && mask.shape == picture.shape && mask.look == picture.look) {
                masks.push_back(&mask);
            }
        }
        ASSERT_EQ(masks.size(), 1u);
        const QImage maskImage = LoadArt(masks.front()->number);
        const QImage pictureImage = LoadArt(picture.number);
        ASSERT_EQ(pictureImage.size(), maskImage.size());
        int inside = 0;
        for (int y = 0; y < maskImage.height(); ++y) {
            for (int x = 0; x < maskImage.width(); ++x) {
                if (IsWhite(maskImage, x, y)) {
                    ++inside;
                } else {
                    EXPECT_EQ(pictureImage.pixel(x, y) & 0xFFFFFFu, 0u) << "at " << x << "," << y;
                }
            }
        }
        // A button shows most of its box and lets the background through somewhere.
        const int area = maskImage.width() * maskImage.height();
        EXPECT_GT(inside, area / 4);
        EXPECT_LT(inside, area);
    }
}

// The states a person must tell apart: record pressed glows red, the equaliser's
// disabled cap is grey, a pressed cap is darker than the normal one.
TEST(ArtTest, ButtonStatesLookTheirPart)
{
    const auto centre = [](int number) {
        const QImage image = LoadArt(number);
        return QColor(image.pixel(image.width() / 2, image.height() / 2));
    };
    for (int number : {290, 291}) {
        SCOPED_TRACE(number);
        const QColor glow = centre(number);
        EXPECT_GT(glow.red(), 2 * glow.green());
        EXPECT_GT(glow.red(), 2 * glow.blue());
    }
    for (int number : {307, 308}) {
        SCOPED_TRACE(number);
        EXPECT_LT(centre(number).hsvSaturation(), 16);
    }
    const struct {
        int normal;
        int pressed;
    } pairs[] = {{250, 249}, {212, 211}, {261, 260}, {224, 223},
                 {272, 271}, {235, 234}, {198, 197}, {287, 288}};
    const auto brightness = [](int number) {
        const QImage image = LoadArt(number);
        long long sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                sum += qGray(image.pixel(x, y));
            }
        }
        return sum / (image.width() * image.height());
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.pressed);
        EXPECT_LT(brightness(pair.pressed), brightness(pair.normal));
    }
}

TEST(ArtTest, TheSixBackgroundsOfAWindowShareItsSizeAndDiffer)
{
    for (SkinWindow window : {SkinWindow::Main, SkinWindow::RecordedDrawer, SkinWindow::ScheduleDrawer,
                              SkinWindow::TimeShiftPanel, SkinWindow::EqualizerPanel}) {
        std::vector<QImage> backgrounds;
        for (int scheme = 0; scheme < kColorSchemeCount; ++scheme) {
            backgrounds.push_back(LoadArt(GetBackgroundNumber(window, scheme)));
            EXPECT_FALSE(backgrounds.back().hasAlphaChannel()); // copied to the window without blending
            EXPECT_EQ(QSize(backgrounds.back().size()),
                      QSize(GetBackgroundSize(window).width, GetBackgroundSize(window).height));
        }
        for (std::size_t a = 0; a < backgrounds.size(); ++a) {
            for (std::size_t b = a + 1; b < backgrounds.size(); ++b) {
                EXPECT_NE(backgrounds[a], backgrounds[b]) << "schemes " << a << " and " << b;
            }
        }
    }
}

TEST(ArtTest, NoBackgroundOutsideTheSixSchemes)
{
    EXPECT_EQ(GetBackgroundNumber(SkinWindow::Main, 0), 130);
    EXPECT_EQ(GetBackgroundNumber(SkinWindow::TimeShiftPanel, 5), 314);
    EXPECT_EQ(GetBackgroundNumber(SkinWindow::EqualizerPanel, 0), 400);
    EXPECT_EQ(GetBackgroundNumber(SkinWindow::EqualizerPanel, 5), 405);
    EXPECT_EQ(GetBackgroundNumber(SkinWindow::Main, 6), 0);
    EXPECT_EQ(GetBackgroundNumber(SkinWindow::ScheduleDrawer, -1), 0);
}

// The labels that fill themselves with the dial colour and the lists sit on a dial that
// is exactly that colour, in every scheme, so no seam shows around them.
TEST(ArtTest, DialAndListWellsAreDialBlueWhereTheirControlsStand)
{
    const TemplateMetrics metrics = DefaultTemplateMetrics();
    const struct {
        SkinWindow window;
        int control;
    } places[] = {{SkinWindow::Main, 1040},          {SkinWindow::Main, 1078},
                  {SkinWindow::Main, 1046},          {SkinWindow::Main, 1050},
                  {SkinWindow::Main, 1083},          {SkinWindow::RecordedDrawer, 1066},
                  {SkinWindow::ScheduleDrawer, 1034}};
    for (const auto& place : places) {
        const QRect rect = PixelsOf(place.window, place.control, metrics);
        for (int scheme = 0; scheme < kColorSchemeCount; ++scheme) {
            SCOPED_TRACE(testing::Message() << "control " << place.control << ", scheme " << scheme);
            const QImage background = LoadArt(GetBackgroundNumber(place.window, scheme));
            for (const QPoint corner :
                 {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight(), rect.center()}) {
                EXPECT_EQ(background.pixel(corner), kDialBlue) << "at " << corner.x() << "," << corner.y();
            }
        }
    }
}

// Each figure's mark lies under the needle's centre when the tuning slider stands at
// that frequency: the slider's pixel place, its thumb as wide as the needle, and the
// scale's place, in both looks.
TEST(ArtTest, DialFiguresStandWhereTheNeedlePointsAtThem)
{
    struct Scale {
        int number;
        bool large;
        int range;
        std::vector<int> positions;
    };
    const std::vector<int> fm = {1, 41, 81, 121, 161}; // 88, 92, 96, 100, 104 MHz of 87.9 + 0.1 MHz steps
    const std::vector<int> am = {0, 7, 17, 27, 47, 67, 87, 117}; // 530 ... 1700 kHz of 530 + 10 kHz steps
    const Scale scales[] = {
        {220, false, 200, fm}, {206, true, 200, fm}, {174, false, 118, am}, {204, true, 118, am}};
    const int needleWidth = LoadArt(246).width();
    for (const Scale& scale : scales) {
        const TemplateMetrics metrics = ChooseTemplateMetrics(96, 96, scale.large);
        const QRect slider = PixelsOf(SkinWindow::Main, 1045, metrics);
        const QRect scaleRect = PixelsOf(SkinWindow::Main, 1083, metrics);
        const QImage picture = LoadArt(scale.number);
        for (int position : scale.positions) {
            SCOPED_TRACE(testing::Message() << "scale " << scale.number << ", position " << position);
            const int needle =
                slider.x() + needleWidth / 2 +
                QStyle::sliderPositionFromValue(0, scale.range, position, slider.width() - needleWidth);
            const int column = needle - scaleRect.x();
            ASSERT_GE(column, 0);
            EXPECT_LT(qGray(picture.pixel(column, 2)), 64);
            // The marks are fine lines: the scale is white two columns beside each.
            EXPECT_GT(qGray(picture.pixel(column + 2, 2)), 192);
            if (column >= 2) {
                EXPECT_GT(qGray(picture.pixel(column - 2, 2)), 192);
            }
        }
    }
}

} // namespace
} // namespace korvo
