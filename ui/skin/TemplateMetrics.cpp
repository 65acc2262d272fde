/*
 * Picks a row of fixed layout metrics from the display's resolution and converts dialog units and
 * sizes with it. The conversions use integer base units, so they need no font measurement.
 */
#include "ui/skin/TemplateMetrics.h"

#include <cmath>

namespace korvo {

TemplateMetrics DefaultTemplateMetrics()
{
    return TemplateMetrics{};
}

TemplateMetrics ChooseTemplateMetrics(int dpiX, int dpiY, bool largeGui)
{
    TemplateMetrics metrics;
    // Unequal axes match no row and get the defaults, as does 96 without the large GUI.
    if (dpiX != dpiY)
        return metrics;
    if (dpiX == 96 && largeGui)
        return {QStringLiteral("Arial"), 12, 1.5f, 1.375f, 9, 18};
    if (dpiX == 120 && largeGui)
        return {QStringLiteral("Arial"), 10, 1.5f, 1.45f, 10, 19};
    if (dpiX == 120)
        return {QStringLiteral("Arial"), 6, 1.0f, 1.0f, 6, 11};
    return metrics;
}

int DluToPixelsX(const TemplateMetrics& metrics, int dlu)
{
    // Multiplies before dividing to keep precision: 347 units at base 6 give 2082 / 4 = 520, while
    // dividing first would give 516.
    return dlu * metrics.baseUnitX / 4;
}

int DluToPixelsY(const TemplateMetrics& metrics, int dlu)
{
    return dlu * metrics.baseUnitY / 8;
}

QRect DluRectToPixels(const TemplateMetrics& metrics, int x, int y, int width, int height)
{
    return QRect(DluToPixelsX(metrics, x), DluToPixelsY(metrics, y), DluToPixelsX(metrics, width),
                 DluToPixelsY(metrics, height));
}

QSize ScaleSize(QSize size, float scaleX, float scaleY)
{
    // A width of 101 at 1.375 is 138.875 and becomes 138.
    return QSize(static_cast<int>(std::trunc(static_cast<float>(size.width()) * scaleX)),
                 static_cast<int>(std::trunc(static_cast<float>(size.height()) * scaleY)));
}

} // namespace korvo
