// The skinned label: chained setters, colours as 0x00BBGGRR, pixel-sized
// fonts, and what shows behind the text.
#include "ui/skin/SkinLabel.h"

#include "tests/ui/skin/SkinFixtures.h"
#include "ui/skin/SkinArt.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

namespace korvo::test {
namespace {

// Sets up a CSkinLabel with the single letter W on a solid window and checks it through its font,
// its returned references and the pixels of a grab. The fixture installs the art before the window
// loads its background, and the label is a child of that window, so what shows behind the text is
// either the label's own colour or the scheme's. CountInLabel measures the painted text by
// counting pixels of the exact text colour. The parameterised test reuses the fixture to run
// through the combinations of background colour and transparency.
class SkinLabelTest : public ::testing::Test {
protected:
    SkinLabelTest() : scoped_(art_)
    {
        AddSchemeBackgrounds(art_, QSize(200, 100));
        window_.SetDotsPerInch(96, 96);
        window_.CreateSkinned(nullptr, false);
        window_.ApplyColorScheme(1);
        window_.SizeToBackground();
        label_ = new CSkinLabel(QStringLiteral("W"), &window_);
        label_->setGeometry(10, 10, 120, 60);
    }

    // How many pixels of the label's area have exactly this colour.
    int CountInLabel(QColor color)
    {
        // Takes a fresh grab on each call, so a setter called in between is reflected. Smoothed
        // glyph edges have blended colours and are not counted.
        const QImage shot = Grab(window_);
        int count = 0;
        const QRect area = label_->geometry();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += shot.pixelColor(x, y) == color ? 1 : 0;
        return count;
    }

    // Members are destroyed in reverse order, so the window goes before the art source and the
    // registry it refers to.
    SkinArtRegistry art_;
    ScopedSkinArtSource scoped_;
    TestWindow window_;
    CSkinLabel* label_;
};

TEST(ColorrefTest, RedIsTheLowestByte)
{
    EXPECT_EQ(QColor(176, 219, 245), ColorFromColorref(0xF5DBB0));
    EXPECT_EQ(QColor(0xB4, 0, 0), ColorFromColorref(0x0000B4));
    EXPECT_EQ(QColor(0, 0, 255), ColorFromColorref(0xFF0000));
    EXPECT_EQ(QColor(1, 2, 3), ColorFromColorref(0xFF030201)); // the top byte is not a colour
}

TEST_F(SkinLabelTest, SettersChainOnTheSameLabel)
{
    CSkinLabel& chained =
        label_->SetFontName(QStringLiteral("Arial")).SetFontSize(10).SetTextColor(0x0000B4).SetTransparent(1);
    // Comparing addresses shows that the chain returns the label itself and not a copy.
    EXPECT_EQ(label_, &chained);
    EXPECT_EQ(&chained, &label_->SetBkColor(0xF5DBB0));
}

TEST_F(SkinLabelTest, FontNameAndPixelSize)
{
    label_->SetFontName(QStringLiteral("Arial")).SetFontSize(40);
    EXPECT_EQ(QStringLiteral("Arial"), label_->font().family());
    EXPECT_EQ(40, label_->font().pixelSize());
    EXPECT_FALSE(label_->font().bold());
    // A later size keeps the face; a later face keeps the size.
    label_->SetFontSize(14);
    EXPECT_EQ(QStringLiteral("Arial"), label_->font().family());
    label_->SetFontName(QStringLiteral("Liberation Serif"));
    EXPECT_EQ(14, label_->font().pixelSize());
}

TEST_F(SkinLabelTest, RoundedFaceFallsBackToBold)
{
    label_->SetFontName(QStringLiteral("Arial Rounded MT Bold")).SetFontSize(14);
    // Where the rounded face exists there is no fallback to check, so the test is skipped, not
    // failed.
    if (QFontDatabase::hasFamily(QStringLiteral("Arial Rounded MT Bold")))
        GTEST_SKIP() << "the rounded face is installed";
    EXPECT_EQ(QStringLiteral("Arial"), label_->font().family());
    EXPECT_TRUE(label_->font().bold());
    EXPECT_EQ(14, label_->font().pixelSize());
}

TEST_F(SkinLabelTest, BiggerFontPaintsMoreInk)
{
    label_->SetTextColor(0x0000B4).SetTransparent(1);
    label_->SetFontName(QStringLiteral("Arial")).SetFontSize(10);
    window_.show();
    const int small = CountInLabel(QColor(0xB4, 0, 0));
    label_->SetFontSize(40);
    const int big = CountInLabel(QColor(0xB4, 0, 0));
    EXPECT_GT(small, 0);
    // Four times the height gives about sixteen times the area; asking for a factor of 4 leaves
    // room for uncounted edge pixels and differing fonts.
    EXPECT_GT(big, small * 4);
}

// One combination of the two background setters, with the name used in the test's name and failure
// messages.
struct ColourCase {
    const char* name;
    bool setBk;
    int transparent;
    bool bkShows; // the label's background colour fills the area behind the text
};

class SkinLabelColourTest : public SkinLabelTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(SkinLabelColourTest, TextColourAndWhatShowsBehind)
{
    const ColourCase& c = GetParam();
    const Colorref text = 0x0000FF; // red
    const Colorref bk = 0xF5DBB0;
    label_->SetFontName(QStringLiteral("Arial")).SetFontSize(40).SetTextColor(text);
    // Without this call the label keeps its initial background state, which the "hollow" case
    // expects to show the window.
    if (c.setBk)
        label_->SetBkColor(bk);
    // Comes after SetBkColor, so the last case shows that transparency wins over a colour already
    // set.
    label_->SetTransparent(c.transparent);
    window_.show();
    const QImage shot = Grab(window_);
    EXPECT_GT(CountInLabel(QColor(255, 0, 0)), 50) << c.name;
    // The label spans (10, 10) to (129, 69), so this is (127, 67), clear of the one letter.
    const QPoint emptyCorner = label_->geometry().bottomRight() - QPoint(2, 2);
    EXPECT_EQ(c.bkShows ? ColorFromColorref(bk) : SchemeColor(1), PixelAt(shot, emptyCorner)) << c.name;
}

// The case names become part of the test names, where gtest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Colours, SkinLabelColourTest,
                         ::testing::Values(ColourCase{"hollow", false, 0, false},
                                           ColourCase{"transparent", false, 1, false},
                                           ColourCase{"background_colour", true, 0, true},
                                           ColourCase{"transparent_over_background_colour", true, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace korvo::test
