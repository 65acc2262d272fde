#pragma once

#include "ui/skin/SkinLabel.h"

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace korvo::test {

// WCAG's relative luminance and contrast ratio.
inline double RelativeLuminance(QRgb rgb)
{
    auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

inline double ContrastRatio(QRgb a, QRgb b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A caption's contrast as the window renders it: the window is grabbed with
// the caption's letters and with invisible ink (whatever the caption paints
// behind its letters stays), the pixels that differ are the letters, the one
// that differs most is the ink's colour, and it is measured against the
// background pixel least distinct from it anywhere within one pixel of the
// letters (a plate, the faceplate's gradient, whatever the caption stands
// on). 0 when the caption paints no letters.
inline double RenderedCaptionContrast(QWidget& window, CSkinLabel& caption)
{
    const QPalette ownPalette = caption.palette();
    QPalette blank = ownPalette;
    blank.setColor(QPalette::WindowText, Qt::transparent);
    caption.setPalette(blank);
    const QImage without = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    caption.setPalette(ownPalette);
    const QImage with = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect box = QRect(caption.mapTo(&window, QPoint(0, 0)), caption.size()).intersected(with.rect());
    QRgb ink = 0;
    double strongest = 0.0;
    QRect inked;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
            if (a == b)
                continue;
            inked |= QRect(x, y, 1, 1);
            const double difference = ContrastRatio(a, b);
            if (difference > strongest) {
                strongest = difference;
                ink = a;
            }
        }
    }
    if (inked.isEmpty())
        return 0.0;
    double worst = std::numeric_limits<double>::max();
    const QRect around = inked.adjusted(-1, -1, 1, 1).intersected(without.rect());
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            worst = std::min(worst, ContrastRatio(ink, without.pixel(x, y)));
    return worst;
}

} // namespace korvo::test
