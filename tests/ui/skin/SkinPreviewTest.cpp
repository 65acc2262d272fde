// The kit with the program's own art: a face like the main window's, built
// from the compiled-in pictures, checked where the masks and sizes matter and
// written to the build tree (skin-preview-*.png) for a person to look at.
#include "ui/skin/BmpButton.h"
#include "ui/skin/SkinBitmap.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinSlider.h"
#include "ui/skin/SkinnedWindow.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

// Builds a whole window face from numbered pictures and compares grabs of it with and without one
// round button. OnInitDialog attaches and dresses the controls, choosing between two sets of
// picture numbers by IsLargeGui. The test then applies a scheme, and skips if that scheme has no
// background picture, before it sizes, shows and grabs the window. Each Look supplies the size,
// the scheme and the pixel sizes expected of two controls.
class PreviewWindow : public CSkinnedWindow {
public:
    PreviewWindow() : CSkinnedWindow({130, 293, 294, 292, 311, 312}) {}

    CBmpButton band, record, close, pause;
    CSkinSlider tuning, volume;
    CSkinBitmap scale;
    CSkinLabel frequency, status, caption;

protected:
    void OnInitDialog() override
    {
        // The controls are members, so they are destroyed before the base window and leave its
        // child list in time; the window never deletes them itself. The order of the list is also
        // the stacking order: scale comes first and so lies beneath tuning, which covers nearly
        // the same area.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 &scale, &tuning, &volume, &band, &record, &close, &pause, &frequency, &status, &caption})
            control->setParent(this);
        const bool large = IsLargeGui();
        Place(&scale, 45, 28, 156, 11);
        scale.fillColor = kDialColorref;
        scale.fillFlag = 1;
        // SetBitmap gives the control the size of its picture, so it comes after Place, whose
        // width and height do not last.
        scale.SetBitmap(large ? 206 : 220);
        Place(&tuning, 44, 22, 157, 11);
        // Keeps the slider from painting a groove, so that the scale beneath it stays visible.
        tuning.captureAtChannel = true;
        tuning.setRange(0, 100);
        tuning.setValue(40);
        // The numbers go in the order thumb, pressed thumb, mask.
        tuning.SetThumbBitmaps(large ? 207 : 245, large ? 209 : 247, large ? 208 : 246);
        Place(&volume, 44, 104, 158, 17);
        volume.setRange(0, 50);
        volume.setValue(30);
        volume.SetThumbBitmaps(large ? 229 : 266, large ? 231 : 268, large ? 230 : 267);
        Place(&band, 13, 36, 12, 12);
        band.SetSkin(large ? 212 : 250, large ? 211 : 249, 0, 0, large ? 210 : 248);
        Place(&record, 13, 79, 12, 12);
        record.SetSkin(large ? 212 : 250, large ? 291 : 290, 0, 0, large ? 210 : 248);
        record.SetLatched(1);
        Place(&close, 230, 3, 10, 9);
        // This button uses the same picture numbers in both sizes, so it is the one that has to
        // grow with the window.
        GrowWithWindow(close);
        close.SetSkin(198, 197, 0, 0, 199);
        Place(&pause, 120, 84, 22, 20);
        pause.SetSkin(large ? 224 : 261, large ? 223 : 260, 0, large ? 224 : 261, large ? 205 : 166);
        Place(&frequency, 74, 42, 95, 25);
        frequency.setText(QStringLiteral("98.7"));
        frequency.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        frequency.SetBkColor(kDialColorref).SetTextColor(0).SetFontName(QStringLiteral("Arial"));
        frequency.SetFontSize(large ? 52 : 40);
        Place(&status, 47, 74, 152, 8);
        status.setText(QStringLiteral("Stereo -- Signal 5"));
        status.SetBkColor(kDialColorref).SetTextColor(0).SetFontName(QStringLiteral("Arial"));
        status.SetFontSize(large ? 14 : 10);
        Place(&caption, 8, 50, 25, 8);
        caption.setText(QStringLiteral("Band"));
        // The caption sits on the window's own picture, not on the dial colour as the other two
        // labels do, so it paints no background.
        caption.SetFontName(QStringLiteral("Arial")).SetFontSize(large ? 14 : 10).SetTransparent(1);
        // Red is the low byte, so this is red 232, green 240, blue 248.
        caption.SetTextColor(0xF8F0E8);
    }
};

struct Look {
    const char* name;
    bool large;
    int scheme;
    // Expected results, not settings. The large values are 1.5 times the small ones: 12 becomes
    // 18, and 234 by 18 becomes 351 by 27.
    QSize roundButton, scaleSize;
};

class SkinPreviewTest : public ::testing::TestWithParam<Look> {};

TEST_P(SkinPreviewTest, FaceBuiltFromTheProgramsArt)
{
    const Look& look = GetParam();
    PreviewWindow window;
    window.SetDotsPerInch(96, 96);
    window.CreateSkinned(nullptr, look.large);
    window.ApplyColorScheme(look.scheme);
    if (window.Background().isNull())
        GTEST_SKIP() << "the program's art is not built into this tree";
    window.SizeToBackground();
    window.show();
    EXPECT_EQ(look.roundButton, window.band.size());
    EXPECT_EQ(look.scaleSize, window.scale.size());
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A round button's corner is outside its mask: what lies there is the
    // window's own picture, as if the button were not there.
    window.band.hide();
    // Grabbed with the same window, scheme and size, so the hidden button is the only intended
    // difference between the two images.
    const QImage without = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    window.band.show();
    const QPoint corner = window.band.geometry().topLeft();
    EXPECT_EQ(without.pixelColor(corner), shot.pixelColor(corner));
    // The centre has to differ, or a button that painted nothing at all would pass the corner
    // check.
    EXPECT_NE(without.pixelColor(window.band.geometry().center()),
              shot.pixelColor(window.band.geometry().center()));
    // The name has no directory, so the picture lands in the directory the test is run from.
    EXPECT_TRUE(shot.save(QStringLiteral("skin-preview-%1.png").arg(QString::fromLatin1(look.name))));
}

INSTANTIATE_TEST_SUITE_P(Looks, SkinPreviewTest,
                         ::testing::Values(Look{"blue", false, 0, QSize(12, 12), QSize(234, 18)},
                                           Look{"black", false, 3, QSize(12, 12), QSize(234, 18)},
                                           Look{"large_silver", true, 2, QSize(18, 18), QSize(351, 27)}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace korvo
