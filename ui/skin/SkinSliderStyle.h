#pragma once

#include <QProxyStyle>

namespace korvo {

// The geometry of a skinned slider: the groove is the whole control and the
// thumb rectangle is as wide as the thumb picture, so the thumb's travel,
// its painting and the mouse all agree whatever the platform style is.
class SkinSliderStyle final : public QProxyStyle {
    Q_OBJECT
public:
    SkinSliderStyle();

    // 0 keeps the platform's own thumb length.
    void SetThumbLength(int length) { thumbLength_ = length; }
    int ThumbLength() const;
    // Where the platform draws its groove: the control's whole width, at the
    // platform's own height and vertical place.
    QRect GrooveBand(const QStyleOptionComplex* option, const QWidget* widget) const;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;

private:
    int thumbLength_ = 0;
};

} // namespace korvo
