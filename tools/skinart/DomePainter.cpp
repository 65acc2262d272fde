/*
 * Paints round button caps and transport signs as vector shapes. Nearly all measures are fractions
 * of the given rectangle, so the same code serves different sizes. PaintDome works from back to
 * front: bezel, cap face from CapBrush, rim light, then highlight. PaintGlyph has to be called
 * after PaintDome where both share a place, or the cap would cover the sign. Both restore the
 * painter's state before they return.
 */
#include "tools/skinart/DomePainter.h"

#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

namespace korvo::skinart {
namespace {

// Turns fractions of the rectangle into a point: (0, 0) is its top left corner and (1, 1) its
// bottom right.
QPointF At(const QRectF& rect, qreal fx, qreal fy)
{
    return {rect.x() + fx * rect.width(), rect.y() + fy * rect.height()};
}

QColor WithAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

void PaintSpecular(QPainter& painter, const QRectF& cap, DomeState state)
{
    if (state == DomeState::Disabled) {
        return;
    }
    // Normal and glowing caps get a strong highlight at the upper left. A pressed cap gets a
    // smaller, fainter one near the bottom, and a disabled cap has none, which makes it look dull.
    const bool lit = state == DomeState::Normal || state == DomeState::Glowing;
    const QPointF centre = lit ? At(cap, 0.36, 0.28) : At(cap, 0.5, 0.78);
    const qreal rx = cap.width() * (lit ? 0.24 : 0.22);
    const qreal ry = cap.height() * (lit ? 0.16 : 0.10);
    QRadialGradient shine(centre, std::max(rx, ry));
    shine.setColorAt(0.0, QColor(255, 255, 255, lit ? 235 : 90));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.save();
    painter.translate(centre);
    // The shine is painted as a circle and squashed into an ellipse, so the gradient is squashed
    // with it and still fades out at the edge. The two translations keep the centre in place. On a
    // lit 20 pixel cap, rx is 4.8 and ry 3.2, a scale of two thirds.
    painter.scale(1.0, ry / rx);
    painter.translate(-centre);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shine);
    painter.drawEllipse(centre, rx, rx);
    painter.restore();
}

} // namespace

QBrush CapBrush(const QRectF& cap, DomeState state, const SkinPalette& palette)
{
    // The gradient's radius is 0.8 of the width while a round cap's edge is at 0.5, so the colour
    // at stop 1.0 is approached but not reached on the cap. The third gradient argument is the
    // focal point, where stop 0.0 lies; moving it moves the light.
    const qreal radius = cap.width() * 0.8;
    switch (state) {
    case DomeState::Normal: {
        QRadialGradient face(cap.center(), radius, At(cap, 0.34, 0.30));
        face.setColorAt(0.0, palette.buttonCapLight);
        face.setColorAt(0.45, palette.buttonCap);
        face.setColorAt(1.0, palette.buttonCapShade);
        return face;
    }
    case DomeState::Pressed: {
        // The brightest point moves to the bottom and the colours get darker, so the cap looks
        // pushed in.
        QRadialGradient face(cap.center(), radius, At(cap, 0.5, 0.82));
        face.setColorAt(0.0, palette.buttonCap);
        face.setColorAt(0.5, palette.buttonCap.darker(125));
        face.setColorAt(1.0, palette.buttonCapShade.darker(140));
        return face;
    }
    case DomeState::Disabled: {
        QRadialGradient face(cap.center(), radius, At(cap, 0.4, 0.35));
        // These greys are fixed and not taken from the palette, so disabled caps look alike
        // whatever colours are loaded.
        face.setColorAt(0.0, QColor(0xC4, 0xC5, 0xC7));
        face.setColorAt(1.0, QColor(0x93, 0x95, 0x98));
        return face;
    }
    case DomeState::Glowing: {
        // The focal point is almost central, so the light seems to come from inside the cap
        // instead of falling on it.
        QRadialGradient face(cap.center(), radius, At(cap, 0.5, 0.55));
        face.setColorAt(0.0, QColor(0xFF, 0x9A, 0x86));
        face.setColorAt(0.35, palette.recordGlow.lighter(115));
        face.setColorAt(0.75, palette.recordGlow);
        face.setColorAt(1.0, palette.recordGlow.darker(230));
        return face;
    }
    }
    // Reached only for a value outside the four states; a plain colour then serves as the brush.
    return palette.buttonCap;
}

void PaintDome(QPainter& painter, const QRectF& rect, DomeState state, const SkinPalette& palette)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    // Bezel: a dark ring, a touch lighter at the bottom right where the light catches it.
    QRadialGradient bezel(rect.center(), rect.width() / 2, At(rect, 0.6, 0.65));
    const QColor ring = state == DomeState::Glowing ? QColor(0x4A, 0x12, 0x12) : palette.bezel;
    bezel.setColorAt(0.0, ring.lighter(150));
    bezel.setColorAt(0.85, ring);
    bezel.setColorAt(1.0, ring.darker(150));
    painter.setBrush(bezel);
    painter.drawEllipse(rect);

    // The bezel is 8.5 % of the width but at least 1 pixel: 2.04 for a width of 24, and 1 instead
    // of 0.85 for a width of 10.
    const qreal border = std::max(1.0, rect.width() * 0.085);
    QRectF cap = rect.adjusted(border, border, -border, -border);
    QPainterPath well;
    well.addEllipse(rect.adjusted(border * 0.5, border * 0.5, -border * 0.5, -border * 0.5));
    // The clip lies halfway into the bezel and stops a lowered cap from covering the whole ring.
    // At width 10 the lowered cap would reach y 10, the outer edge; the clip ends it at 9.5.
    painter.setClipPath(well);
    if (state == DomeState::Pressed || state == DomeState::Glowing) {
        // Must come before the brush, rim and highlight are made from `cap`, so that they move
        // down with it.
        cap.translate(0, 1.0);
    }
    painter.setBrush(CapBrush(cap, state, palette));
    painter.drawEllipse(cap);
    // Reflected light on the lower right rim of the cap.
    QLinearGradient rim(cap.topLeft(), cap.bottomRight());
    // Transparent up to 0.6 of the diagonal, so light appears only towards the lower right.
    rim.setColorAt(0.0, QColor(255, 255, 255, 0));
    rim.setColorAt(0.6, QColor(255, 255, 255, 0));
    rim.setColorAt(1.0, QColor(255, 255, 255, state == DomeState::Disabled ? 40 : 90));
    painter.setPen(QPen(QBrush(rim), std::max(0.5, cap.width() * 0.04)));
    painter.setBrush(Qt::NoBrush);
    // A stroke straddles its outline, so the ellipse is drawn slightly inside the cap's edge.
    painter.drawEllipse(cap.adjusted(0.3, 0.3, -0.3, -0.3));
    PaintSpecular(painter, cap, state);
    painter.restore();
}

namespace {

// The base is vertical at baseX; the triangle points right when the tip lies right of it, and left
// otherwise.
QPainterPath Triangle(QPointF tip, qreal baseX, qreal top, qreal bottom)
{
    QPainterPath path;
    path.moveTo(baseX, top);
    path.lineTo(tip);
    path.lineTo(baseX, bottom);
    path.closeSubpath();
    return path;
}

// Builds the sign from fractions of the box's width alone. The height is not used, so the box
// should be square; in a taller one the sign would sit near the top.
QPainterPath GlyphPath(ArtGlyph glyph, const QRectF& box)
{
    const qreal s = box.width();
    const qreal x = box.x();
    const qreal y = box.y();
    const qreal mid = y + s / 2;
    QPainterPath path;
    switch (glyph) {
    case ArtGlyph::Play:
        path = Triangle({x + 0.98 * s, mid}, x + 0.14 * s, y + 0.02 * s, y + 0.98 * s);
        break;
    case ArtGlyph::Pause:
        path.addRect(QRectF(x + 0.12 * s, y + 0.05 * s, 0.28 * s, 0.9 * s));
        path.addRect(QRectF(x + 0.60 * s, y + 0.05 * s, 0.28 * s, 0.9 * s));
        break;
    case ArtGlyph::Stop:
        path.addRect(QRectF(x + 0.08 * s, y + 0.08 * s, 0.84 * s, 0.84 * s));
        break;
    case ArtGlyph::FastForward:
        // The first tip reaches 0.52 while the second base starts at 0.48, so the two arrows
        // overlap slightly and read as one sign.
        path.addPath(Triangle({x + 0.52 * s, mid}, x + 0.0 * s, y + 0.12 * s, y + 0.88 * s));
        path.addPath(Triangle({x + 1.0 * s, mid}, x + 0.48 * s, y + 0.12 * s, y + 0.88 * s));
        break;
    case ArtGlyph::Rewind:
        path.addPath(Triangle({x + 0.0 * s, mid}, x + 0.52 * s, y + 0.12 * s, y + 0.88 * s));
        path.addPath(Triangle({x + 0.48 * s, mid}, x + 1.0 * s, y + 0.12 * s, y + 0.88 * s));
        break;
    case ArtGlyph::End:
        path.addPath(Triangle({x + 0.42 * s, mid}, x + 0.0 * s, y + 0.14 * s, y + 0.86 * s));
        path.addPath(Triangle({x + 0.82 * s, mid}, x + 0.40 * s, y + 0.14 * s, y + 0.86 * s));
        path.addRect(QRectF(x + 0.84 * s, y + 0.14 * s, 0.16 * s, 0.72 * s));
        break;
    // Mirrors End: the bar comes first and the arrows point left, with the same small gap of 0.02
    // between bar and nearest tip.
    case ArtGlyph::Start:
        path.addRect(QRectF(x, y + 0.14 * s, 0.16 * s, 0.72 * s));
        path.addPath(Triangle({x + 0.18 * s, mid}, x + 0.60 * s, y + 0.14 * s, y + 0.86 * s));
        path.addPath(Triangle({x + 0.58 * s, mid}, x + 1.0 * s, y + 0.14 * s, y + 0.86 * s));
        break;
    // Both give an empty path, so PaintGlyph draws nothing for them.
    case ArtGlyph::None:
    case ArtGlyph::Record:
        break;
    }
    // Winding fill keeps the overlap of the two arrows solid, where the default odd-even rule
    // would cut a hole. It is set last because the Play case replaces the whole path.
    path.setFillRule(Qt::WindingFill);
    return path;
}

} // namespace

void PaintGlyph(QPainter& painter, ArtGlyph glyph, const QRectF& box, const SkinPalette& palette)
{
    const QPainterPath path = GlyphPath(glyph, box);
    painter.save();
    painter.setPen(Qt::NoPen);
    // The light copy goes down first, lower by 6 % of the box and at least half a pixel. The dark
    // sign then covers all of it but a thin lower edge: 0.72 pixels for a 12 pixel box.
    painter.fillPath(path.translated(0, std::max(0.5, box.width() * 0.06)), WithAlpha(Qt::white, 110));
    painter.fillPath(path, palette.glyph);
    painter.restore();
}

} // namespace korvo::skinart
