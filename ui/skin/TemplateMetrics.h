#pragma once

#include <QRect>
#include <QString>

namespace korvo {

// The font a skinned window's template is laid out in, the multipliers that
// stretch the window, and the fixed dialog base units of that font (so the
// layout does not depend on the fonts installed).
struct TemplateMetrics {
    QString fontName = QStringLiteral("MS Sans Serif");
    int fontPoints = 8;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int baseUnitX = 6;
    int baseUnitY = 13;

    bool operator==(const TemplateMetrics&) const = default;
};

// The metrics of a window template drawn in "MS Sans Serif" 8 with factors
// 1.0 (what every template is before the display is looked at).
TemplateMetrics DefaultTemplateMetrics();

// Chooses font and scale factors by the display's logical pixels per inch
// (both axes) and the large-GUI flag: 96 and 120 have their own fonts and
// factors; any other resolution keeps the template's own font and 1.0.
TemplateMetrics ChooseTemplateMetrics(int dpiX, int dpiY, bool largeGui);

// Dialog units to pixels: x × baseUnitX / 4 and y × baseUnitY / 8, each
// truncated toward zero.
int DluToPixelsX(const TemplateMetrics& metrics, int dlu);
int DluToPixelsY(const TemplateMetrics& metrics, int dlu);
QRect DluRectToPixels(const TemplateMetrics& metrics, int x, int y, int width, int height);

// A size times the scale factors, each product truncated toward zero.
QSize ScaleSize(QSize size, float scaleX, float scaleY);

} // namespace korvo
