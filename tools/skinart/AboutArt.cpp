/*
 * Paints the about box's picture and reduces it to at most 256 colours. A vertical gradient is
 * laid first, then a shadow and a miniature of the main window, then the caption, all in the art's
 * own coordinates on an image ArtScale() times as large. The finished RGB image is turned into
 * palette indexes last.
 */
#include "tools/skinart/AboutArt.h"

#include "tools/skinart/ArtScale.h"
#include "tools/skinart/WindowPreview.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <vector>

namespace korvo::skinart {
namespace {

// 8 bits per pixel with a palette of the picture's own most frequent colours (in steps
// of 8 per channel), so the gradients keep their hue.
QImage ToEightBits(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y) & 0xFFF8F8F8u];
        }
    }
    std::vector<std::pair<int, QRgb>> byCount;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        byCount.emplace_back(it.value(), it.key());
    }
    // The most frequent colours come first. Equal counts are ordered by colour value, so the
    // iteration order of the hash cannot change the palette.
    std::sort(byCount.begin(), byCount.end(), std::greater<>());
    QList<QRgb> table;
    for (std::size_t i = 0; i < byCount.size() && table.size() < 256; ++i) {
        // Puts the entry in the middle of its step of 8: a channel counted as 0xF8 stands for 0xF8
        // to 0xFF and becomes 0xFC.
        table.append(byCount[i].second | 0xFF040404u);
    }
    return image.convertToFormat(QImage::Format_Indexed8, table, Qt::DiffuseDither);
}

} // namespace

QImage PaintAboutPicture(const ArtEntry& entry, const SkinPalette& palette)
{
    const int scale = ArtScale();
    QImage image(entry.width * scale, entry.height * scale, QImage::Format_RGB32);
    QLinearGradient sky(0, 0, 0, entry.height);
    sky.setColorAt(0.0, QColor(0xF4, 0xF8, 0xFC));
    sky.setColorAt(1.0, palette.dial);
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.fillRect(QRect(0, 0, entry.width, entry.height), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // The window pictured is composed from the art the windows are laid out
    // in, then reduced to the picture's pixels.
    const QImage radio = [&palette] {
        // Lives until ComposeWindow has returned, so the miniature is drawn at scale 1 while the
        // picture keeps the scale read above.
        const ScopedArtScale laidOut(1);
        return ComposeWindow(SkinWindow::Main, 0, ArtLook::Normal, palette);
    }();
    // The height keeps the window's proportions: for an entry 108 wide, a window of 400 by 200
    // gets a target 100 wide and 50 high.
    const QRectF target(4, 6, entry.width - 8, (entry.width - 8) * radio.height() / double(radio.width()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawRoundedRect(target.translated(1, 2), 3, 3);
    painter.drawImage(target, radio.scaled(target.size().toSize() * scale, Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation));

    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(15);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    painter.setFont(font);
    painter.setPen(palette.schemes.front().base.darker(130));
    painter.drawText(QRectF(0, target.bottom() + 4, entry.width, entry.height - target.bottom() - 6),
                     Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("KORVO"));
    painter.end();
    return ToEightBits(image);
}

} // namespace korvo::skinart
