/*
 * Draws the FM and AM dial scales so that each mark lies under the needle's tip when the slider
 * stands at that frequency. FmMarks and AmMarks turn frequencies into slider positions,
 * GetNeedleTravel derives the needle's path from the main window's layout, and ColumnAt maps
 * positions to columns for PaintDialScale.
 */
#include "tools/skinart/DialScaleArt.h"

#include "tools/skinart/ArtScale.h"
#include "tools/skinart/DialogUnits.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace korvo::skinart {
namespace {

// The tuning slider's finest scales: FM 87.9-107.9 MHz in 200 steps of 0.1 MHz, AM
// 530-1710 kHz in 118 steps of 10 kHz.
constexpr int kFmRange = 200;
constexpr int kAmRange = 118;

// In pixels, the same for both looks; it must equal the thumb's real width or all the marks shift.
constexpr int kNeedleWidth = 7;

struct Mark {
    int position; // slider position (may lie one step past the range's end)
    int level;    // 0 minor, 1 medium, 2 with a figure
    const char* figure;
};

// 88.0 MHz is 880 tenths and gives 1; 108.0 gives 201, one step past the range.
int FmPosition(int tenthsOfMHz)
{
    return tenthsOfMHz - 879;
}
// 530 kHz gives 0, 1710 gives 118; the division is exact for multiples of 10.
int AmPosition(int khz)
{
    return (khz - 530) / 10;
}

std::vector<Mark> FmMarks()
{
    static const char* const kFigures[] = {"88", "92", "96", "100", "104", "108"};
    std::vector<Mark> marks;
    for (int mhz = 88; mhz <= 108; ++mhz) {
        const bool figure = (mhz - 88) % 4 == 0;
        // 92 is 4 above 88 and gets a figure, 90 is only even and gets a medium tick, 91 a minor
        // one.
        marks.push_back({FmPosition(mhz * 10), figure ? 2 : (mhz % 2 == 0 ? 1 : 0),
                         figure ? kFigures[(mhz - 88) / 4] : nullptr});
    }
    return marks;
}

std::vector<Mark> AmMarks()
{
    struct Figure {
        int khz;
        const char* text;
    };
    static const Figure kFigures[] = {{530, "53"},   {600, "60"},   {700, "70"},   {800, "80"},
                                      {1000, "100"}, {1200, "120"}, {1400, "140"}, {1700, "170"}};
    std::vector<Mark> marks;
    for (const Figure& figure : kFigures) {
        marks.push_back({AmPosition(figure.khz), 2, figure.text});
    }
    for (int khz = 550; khz <= 1700; khz += 50) {
        const bool hasFigure = std::any_of(std::begin(kFigures), std::end(kFigures),
                                           [khz](const Figure& figure) { return figure.khz == khz; });
        // Frequencies with a figure are already in the list; adding 600 again would draw a second
        // tick over the first.
        if (!hasFigure) {
            marks.push_back({AmPosition(khz), khz % 100 == 0 ? 1 : 0, nullptr});
        }
    }
    return marks;
}

QRect PlaceOf(int control, BaseUnits units)
{
    for (const ArtPlace& place : GetArtLayout(SkinWindow::Main)) {
        if (place.control == control) {
            return ToPixels(place, units);
        }
    }
    return {};
}

} // namespace

// Adding `range` before dividing by 2 * range rounds halves up: with span 220 and range 200,
// position 5 lies at 5.5 and gives 6. `range` must not be 0.
int NeedleTravel::ColumnAt(int position, int range) const
{
    // The thumb's left edge at `position`, rounded as a slider rounds it.
    return firstColumn + (2 * position * span + range) / (2 * range);
}

NeedleTravel GetNeedleTravel(ArtLook look)
{
    constexpr int kTuningSlider = 1045;
    constexpr int kScale = 1083;
    const BaseUnits units = look == ArtLook::Large ? kLargeUnits : kNormalUnits;
    const QRect slider = PlaceOf(kTuningSlider, units);
    const QRect scale = PlaceOf(kScale, units);
    // Subtracting the scale's x turns window pixels into scale columns; 7 / 2 = 3 is the needle's
    // centre pixel.
    return {slider.x() - scale.x() + kNeedleWidth / 2, slider.width() - kNeedleWidth};
}

QImage PaintDialScale(const ArtEntry& entry)
{
    const int scale = ArtScale();
    QImage image(entry.width * scale, entry.height * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    const bool large = entry.look == ArtLook::Large;
    const NeedleTravel travel = GetNeedleTravel(entry.look);
    const bool fm = entry.shape == ArtShape::FmScale;
    const std::vector<Mark> marks = fm ? FmMarks() : AmMarks();
    const int range = fm ? kFmRange : kAmRange;
    const int tickLength[] = {large ? 4 : 3, large ? 6 : 4, large ? 9 : 6};

    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.fillRect(0, 0, entry.width, 1, QColor(0x40, 0x40, 0x40));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(large ? 13 : 9);
    font.setBold(true);
    font.setStretch(large ? 88 : 90);
    font.setHintingPreference(QFont::PreferFullHinting);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font);
    const double baseline = entry.height - (large ? 3.0 : 2.0);
    for (const Mark& mark : marks) {
        // The FM mark for 108 lies past the slider's end, so its column may need pulling back into
        // the picture.
        const int column = std::clamp(travel.ColumnAt(mark.position, range), 0, entry.width - 1);
        const int width = large && mark.level == 2 ? 2 : 1;
        painter.fillRect(QRect(column - (width - 1) / 2, 0, width, tickLength[mark.level]), Qt::black);
        if (mark.figure != nullptr) {
            const QString text = QString::fromLatin1(mark.figure);
            const double textWidth = metrics.horizontalAdvance(text);
            // Centred on the middle of the tick's pixel, then kept inside: at column 2 a figure 12
            // wide would start at -3.5 and is moved to 0.
            const double left = std::clamp(column + 0.5 - textWidth / 2, 0.0, entry.width - textWidth);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.drawText(QPointF(std::round(left), baseline), text);
        }
    }
    return image;
}

} // namespace korvo::skinart
