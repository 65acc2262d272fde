/*
 * Lays out a slider so that its groove fills the control and its thumb keeps one chosen length.
 * subControlRect and pixelMetric answer from the same stored length, while other controls and the
 * remaining slider parts go to the base style.
 */
#include "ui/skin/SkinSliderStyle.h"

#include <QStyleOptionSlider>

namespace korvo {

SkinSliderStyle::SkinSliderStyle() : QProxyStyle(static_cast<QStyle*>(nullptr)) {}

int SkinSliderStyle::ThumbLength() const
{
    return thumbLength_ > 0 ? thumbLength_ : baseStyle()->pixelMetric(PM_SliderLength);
}

QRect SkinSliderStyle::GrooveBand(const QStyleOptionComplex* option, const QWidget* widget) const
{
    // The base style is asked directly, because this class's own subControlRect would return the
    // whole control as the groove.
    const QRect platform = baseStyle()->subControlRect(CC_Slider, option, SC_SliderGroove, widget);
    return QRect(option->rect.x(), platform.y(), option->rect.width(), platform.height());
}

int SkinSliderStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_SliderLength && thumbLength_ > 0)
        return thumbLength_;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect SkinSliderStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                      SubControl sub, const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_Slider || !slider)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const QRect whole = slider->rect;
    if (slider->orientation == Qt::Vertical) {
        // A fader: the thumb runs the whole height, its length the picture's.
        if (sub == SC_SliderGroove)
            return whole;
        if (sub != SC_SliderHandle)
            return QProxyStyle::subControlRect(control, option, sub, widget);
        // A thumb longer than the control is cut to fit, so the travel left over is never below 0.
        const int length = std::min(ThumbLength(), whole.height());
        // With height 100, thumb 20, range 0 to 10 and position 5, the travel is 80 and y is 40.
        // upsideDown measures from the other end.
        const int y = sliderPositionFromValue(slider->minimum, slider->maximum, slider->sliderPosition,
                                              whole.height() - length, slider->upsideDown);
        return QRect(whole.x(), whole.y() + y, whole.width(), length);
    }
    if (sub == SC_SliderGroove)
        return whole;
    if (sub == SC_SliderHandle) {
        const int length = std::min(ThumbLength(), whole.width());
        // With width 200, thumb 30, range 0 to 100 and position 25, the travel is 170 and x is
        // 42.5 rounded to 43.
        const int x = sliderPositionFromValue(slider->minimum, slider->maximum, slider->sliderPosition,
                                              whole.width() - length, slider->upsideDown);
        return QRect(whole.x() + x, whole.y(), length, whole.height());
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

} // namespace korvo
