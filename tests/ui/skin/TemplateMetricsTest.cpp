// Template font and scale factors by pixels per inch, and dialog units to
// pixels per template font.
#include "ui/skin/TemplateMetrics.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

// Checks the pure arithmetic of the template metrics with tables whose rows each run as a separate
// test. One table fixes the font and factors that ChooseTemplateMetrics picks for a resolution and
// look. The other passes such metrics on to DluRectToPixels, so a wrong font choice shows up there
// as wrong pixels too. A last test pins down the rounding of scaled sizes.
struct DpiCase {
    int dpiX, dpiY;
    bool large;
    const char* font;
    int points;
    float scaleX, scaleY;
};

class TemplateMetricsDpiTest : public ::testing::TestWithParam<DpiCase> {};

TEST_P(TemplateMetricsDpiTest, FontAndFactors)
{
    const DpiCase& c = GetParam();
    const TemplateMetrics metrics = ChooseTemplateMetrics(c.dpiX, c.dpiY, c.large);
    EXPECT_EQ(QString::fromLatin1(c.font), metrics.fontName);
    EXPECT_EQ(c.points, metrics.fontPoints);
    EXPECT_FLOAT_EQ(c.scaleX, metrics.scaleX);
    EXPECT_FLOAT_EQ(c.scaleY, metrics.scaleY);
}

// The look matters only when both axes are 96 or both are 120. The last row mixes the two and gets
// the plain template font, although each value is known by itself.
INSTANTIATE_TEST_SUITE_P(Table, TemplateMetricsDpiTest,
                         ::testing::Values(DpiCase{96, 96, true, "Arial", 12, 1.5f, 1.375f},
                                           DpiCase{96, 96, false, "MS Sans Serif", 8, 1.0f, 1.0f},
                                           DpiCase{120, 120, true, "Arial", 10, 1.5f, 1.45f},
                                           DpiCase{120, 120, false, "Arial", 6, 1.0f, 1.0f},
                                           // Any other resolution keeps the template's font.
                                           DpiCase{144, 144, true, "MS Sans Serif", 8, 1.0f, 1.0f},
                                           DpiCase{144, 144, false, "MS Sans Serif", 8, 1.0f, 1.0f},
                                           DpiCase{72, 72, true, "MS Sans Serif", 8, 1.0f, 1.0f},
                                           DpiCase{96, 120, true, "MS Sans Serif", 8, 1.0f, 1.0f}));

struct DluCase {
    int dpi;
    bool large;
    QRect dlu;
    QRect pixels;
};

class TemplateMetricsDluTest : public ::testing::TestWithParam<DluCase> {};

TEST_P(TemplateMetricsDluTest, DialogUnitsToPixels)
{
    // One resolution serves both axes here; unequal axes are covered by the table above.
    const DluCase& c = GetParam();
    const TemplateMetrics metrics = ChooseTemplateMetrics(c.dpi, c.dpi, c.large);
    // The expected values fit x * cell width / 4 and y * cell height / 8, cut to whole pixels. For
    // the normal look at 120 a 6 x 11 cell turns 45 into 67.5, hence 67, and 28 into 38.5, hence
    // 38.
    EXPECT_EQ(c.pixels, DluRectToPixels(metrics, c.dlu.x(), c.dlu.y(), c.dlu.width(), c.dlu.height()));
}

// The main window's dial scale (45, 28) 156 x 11 and a small caption button
// (217, 3) 10 x 9, in each template font.
INSTANTIATE_TEST_SUITE_P(
    Fonts, TemplateMetricsDluTest,
    ::testing::Values(DluCase{96, false, QRect(45, 28, 156, 11), QRect(67, 45, 234, 17)},
                      DluCase{96, true, QRect(45, 28, 156, 11), QRect(101, 63, 351, 24)},
                      DluCase{120, false, QRect(45, 28, 156, 11), QRect(67, 38, 234, 15)},
                      DluCase{120, true, QRect(45, 28, 156, 11), QRect(112, 66, 390, 26)},
                      DluCase{96, false, QRect(217, 3, 10, 9), QRect(325, 4, 15, 14)},
                      DluCase{144, true, QRect(217, 3, 10, 9), QRect(325, 4, 15, 14)}));

TEST(TemplateMetricsTest, ScaleSizeTruncates)
{
    // Rounding to nearest would fail each line: 34 * 1.375 = 46.75 gives 46, 226 * 1.375 = 310.75
    // gives 310, and 226 * 1.45 = 327.7 gives 327.
    EXPECT_EQ(QSize(51, 46), ScaleSize(QSize(34, 34), 1.5f, 1.375f));
    EXPECT_EQ(QSize(555, 310), ScaleSize(QSize(370, 226), 1.5f, 1.375f));
    EXPECT_EQ(QSize(555, 327), ScaleSize(QSize(370, 226), 1.5f, 1.45f));
}

} // namespace
} // namespace korvo
