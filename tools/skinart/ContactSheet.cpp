/*
 * Draws the whole skin on one labelled page for judging by eye. PaintContactSheet hands one
 * SheetLayout to the Place functions in turn; each writes a heading, renders its pictures with
 * RenderArt or ComposeWindow and passes them to SheetLayout::Place as tiles. The layout's cursor
 * is the only state they share, so the order of the calls is the order on the page. When all are
 * placed, Bottom() tells how much of the page to keep.
 */
#include "tools/skinart/ContactSheet.h"

#include "tools/skinart/ArtRenderer.h"
#include "tools/skinart/ArtScale.h"
#include "tools/skinart/WindowPreview.h"
#include "ui/skin/ArtTable.h"

#include <QFont>
#include <QPainter>
#include <vector>

namespace korvo::skinart {
namespace {

constexpr int kSheetWidth = 1800;
constexpr int kMargin = 16;
constexpr int kGap = 14;
constexpr int kLabelHeight = 16;

struct Tile {
    QImage image;
    QString label;
};

// Places tiles left to right, wrapping at the sheet's width.
class SheetLayout {
public:
    // The painter is borrowed: it must stay active on the page for as long as tiles and headings
    // are placed.
    explicit SheetLayout(QPainter* painter) : painter_(painter) {}

    // Starts on a fresh row and takes 38 pixels, 8 above the text and 30 for it. It leaves the
    // cursor at the left margin, so tiles can follow directly.
    void Heading(const QString& text)
    {
        NewRow();
        y_ += 8;
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(18);
        font.setBold(true);
        painter_->setFont(font);
        painter_->setPen(QColor(0x20, 0x24, 0x28));
        painter_->drawText(QPoint(kMargin, y_ + 18), text);
        y_ += 30;
    }

    void Place(const Tile& tile)
    {
        // Narrow pictures still get a column of 40, so that their number fits below without
        // running into the next label.
        const int width = std::max(tile.image.width(), 40);
        // The right limit is 1800 - 16 = 1784. A tile wider than a whole row is still drawn, from
        // the left margin, and runs off the page, since wrapping happens once at most.
        if (x_ + width > kSheetWidth - kMargin) {
            NewRow();
        }
        painter_->drawImage(QPoint(x_, y_), tile.image);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(12);
        painter_->setFont(font);
        painter_->setPen(QColor(0x30, 0x34, 0x38));
        painter_->drawText(QRect(x_ - 4, y_ + tile.image.height() + 2, width + 8, kLabelHeight),
                           Qt::AlignHCenter, tile.label);
        x_ += width + kGap;
        // The tallest tile sets the row's height, with 22 added for the label and its spacing: a
        // picture 100 high needs 122.
        rowHeight_ = std::max(rowHeight_, tile.image.height() + kLabelHeight + 6);
    }

    // Moves down only if the current row holds a tile, so repeated calls, or a heading right after
    // a NewRow, leave no empty band.
    void NewRow()
    {
        if (x_ > kMargin) {
            y_ += rowHeight_ + kGap;
        }
        x_ = kMargin;
        rowHeight_ = 0;
    }

    // Counts the row still being filled, so no closing NewRow is needed before the page is cut.
    int Bottom() const { return y_ + rowHeight_ + kMargin; }

private:
    QPainter* painter_;
    int x_ = kMargin;
    int y_ = kMargin;
    int rowHeight_ = 0;
};

// Small art enlarged pixel for pixel on a checked tile, so every pixel can be judged.
QImage Enlarged(const QImage& image, int factor)
{
    QImage tile(image.size() * factor, QImage::Format_RGB32);
    tile.fill(QColor(0x80, 0x86, 0x8C));
    QPainter painter(&tile);
    // Without the smooth transform hint each source pixel becomes a plain block of factor x
    // factor. The conversion brings one-bit masks and colour pictures to one format first.
    painter.drawImage(tile.rect(), image.convertToFormat(QImage::Format_ARGB32));
    return tile;
}

// Indexed by scheme number, so the order must match the schemes' and there must be a name for each
// of kColorSchemeCount.
const char* const kSchemeNames[] = {"Blue", "Red", "Silver", "Black", "Pink", "Turquois"};

void PlaceBackgrounds(SheetLayout& sheet, const SkinPalette& palette)
{
    sheet.Heading(
        QStringLiteral("Backgrounds (half size): main window, recorded drawer, schedule drawer, "
                       "time-shift panel, equaliser panel x Blue, Red, Silver, Black, Pink, Turquois"));
    for (SkinWindow window : {SkinWindow::Main, SkinWindow::RecordedDrawer, SkinWindow::ScheduleDrawer,
                              SkinWindow::TimeShiftPanel, SkinWindow::EqualizerPanel}) {
        // One row for each window, with the schemes side by side in the same order for comparison.
        sheet.NewRow();
        for (int scheme = 0; scheme < kColorSchemeCount; ++scheme) {
            const int number = GetBackgroundNumber(window, scheme);
            // FindArt's result is used without a test: each window and scheme must have its entry
            // in the table.
            const QImage art = RenderArt(*FindArt(number), palette);
            sheet.Place({art.scaled(art.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                         QStringLiteral("%1 %2").arg(number).arg(QLatin1String(kSchemeNames[scheme]))});
        }
    }
}

void PlaceSmallArt(SheetLayout& sheet, const SkinPalette& palette, ArtLook look)
{
    sheet.Heading(look == ArtLook::Large
                      ? QStringLiteral("Large look: buttons, thumbs and masks (x3)")
                      : QStringLiteral("Normal look (and both looks): buttons, thumbs and masks (x3)"));
    for (const ArtEntry& entry : GetArtTable()) {
        const bool small = entry.kind != ArtKind::Background && entry.kind != ArtKind::DialScale &&
                           entry.kind != ArtKind::AboutPicture;
        // Entries that aren't Large, those for both looks included, go to the Normal section. The
        // two calls therefore show each small entry exactly once.
        const bool inLook =
            look == ArtLook::Large ? entry.look == ArtLook::Large : entry.look != ArtLook::Large;
        if (small && inLook) {
            sheet.Place({Enlarged(RenderArt(entry, palette), 3), QString::number(entry.number)});
        }
    }
}

void PlaceScalesAndAbout(SheetLayout& sheet, const SkinPalette& palette)
{
    sheet.Heading(QStringLiteral("Dial scales (x2; normal 234 px, large 351 px) and the about picture (x2)"));
    for (Art scale : {Art::FmScale, Art::AmScale, Art::FmScaleLarge, Art::AmScaleLarge}) {
        const int number = ArtNumber(scale);
        const ArtEntry& entry = *FindArt(number);
        // The label gives the entry's own size, not that of the tile, which is enlarged by two.
        sheet.Place({Enlarged(RenderArt(entry, palette), 2),
                     QStringLiteral("%1 (%2 x %3)").arg(number).arg(entry.width).arg(entry.height)});
    }
    const int about = ArtNumber(Art::AboutPicture);
    sheet.Place({Enlarged(RenderArt(*FindArt(about), palette), 2), QString::number(about)});
}

void PlaceComposedWindows(SheetLayout& sheet, const SkinPalette& palette)
{
    sheet.Heading(QStringLiteral(
        "Composed with the controls' pictures (sample texts): Blue, Black and the large look"));
    // The second argument is the scheme number, matching kSchemeNames: 0 is Blue and 3 is Black.
    sheet.Place({ComposeWindow(SkinWindow::Main, 0, ArtLook::Normal, palette), QStringLiteral("main, Blue")});
    sheet.Place(
        {ComposeWindow(SkinWindow::Main, 3, ArtLook::Normal, palette), QStringLiteral("main, Black")});
    sheet.Place(
        {ComposeWindow(SkinWindow::Main, 0, ArtLook::Large, palette), QStringLiteral("main, Blue, large")});
    sheet.NewRow();
    sheet.Place({ComposeWindow(SkinWindow::TimeShiftPanel, 0, ArtLook::Normal, palette),
                 QStringLiteral("time-shift panel, Blue")});
    sheet.Place({ComposeWindow(SkinWindow::TimeShiftPanel, 3, ArtLook::Large, palette),
                 QStringLiteral("time-shift panel, Black, large")});
    sheet.NewRow();
    sheet.Place({ComposeWindow(SkinWindow::EqualizerPanel, 0, ArtLook::Normal, palette),
                 QStringLiteral("equaliser panel, Blue")});
    sheet.Place({ComposeWindow(SkinWindow::EqualizerPanel, 3, ArtLook::Large, palette),
                 QStringLiteral("equaliser panel, Black, large")});
    sheet.NewRow();
    sheet.Place({ComposeWindow(SkinWindow::RecordedDrawer, 0, ArtLook::Normal, palette),
                 QStringLiteral("recorded drawer, Blue")});
    sheet.Place({ComposeWindow(SkinWindow::ScheduleDrawer, 3, ArtLook::Normal, palette),
                 QStringLiteral("schedule drawer, Black")});
}

// The copies drawn at twice the size, pixel for pixel, beside nothing else: what a
// display that scales by two shows.
void PlaceSharpArt(SheetLayout& sheet, const SkinPalette& palette)
{
    sheet.Heading(QStringLiteral(
        "Drawn at twice the size (<number>@2x, for displays that scale by 1.5 "
        "or more), actual pixels: backgrounds (and one at three times), dial scale, buttons and thumbs"));
    // Stays in force to the end of the function, so each RenderArt call below draws at twice the
    // entry's size unless the inner block raises it.
    const ScopedArtScale sharp(2);
    for (int number : {GetBackgroundNumber(SkinWindow::Main, 0),
                       GetBackgroundNumber(SkinWindow::TimeShiftPanel, 3), ArtNumber(Art::FmScale)}) {
        sheet.Place({RenderArt(*FindArt(number), palette), QStringLiteral("%1@2x").arg(number)});
    }
    {
        // Kept in a block of its own so that the buttons further down, labelled @2x, are drawn at
        // two again.
        const ScopedArtScale large(3);
        const int number = GetBackgroundNumber(SkinWindow::Main, 3);
        sheet.Place(
            {RenderArt(*FindArt(number), palette), QStringLiteral("%1@3x (for the large look)").arg(number)});
    }
    sheet.NewRow();
    for (const ArtEntry& entry : GetArtTable()) {
        const bool small = entry.kind != ArtKind::Background && entry.kind != ArtKind::DialScale &&
                           entry.kind != ArtKind::AboutPicture && entry.kind != ArtKind::Mask;
        if (small && entry.look != ArtLook::Large) {
            // A factor of 1 enlarges nothing; the call only brings the picture to the tile format.
            sheet.Place({Enlarged(RenderArt(entry, palette), 1), QStringLiteral("%1@2x").arg(entry.number)});
        }
    }
}

} // namespace

QImage PaintContactSheet(const SkinPalette& palette)
{
    // Lay out once on a tall page, then cut the page to what was used.
    QImage page(kSheetWidth, 7200, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the page needs its ground before anything is drawn.
    page.fill(QColor(0xF2, 0xF3, 0xF5));
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    SheetLayout sheet(&painter);
    PlaceComposedWindows(sheet, palette);
    PlaceBackgrounds(sheet, palette);
    PlaceSmallArt(sheet, palette, ArtLook::Normal);
    PlaceSmallArt(sheet, palette, ArtLook::Large);
    PlaceScalesAndAbout(sheet, palette);
    PlaceSharpArt(sheet, palette);
    // All sections together must fit in the 7200 rows of the page, since the painter clips what
    // falls below.
    const int height = sheet.Bottom();
    painter.end();
    return page.copy(0, 0, kSheetWidth, height);
}

} // namespace korvo::skinart
