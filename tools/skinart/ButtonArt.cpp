/*
 * Paints the small control pictures and the one-bit masks that cut them out. PaintButtonArt runs
 * PaintArt, which picks a painter by shape, through RenderSupersampled; ClipToMask then blackens
 * what lies outside the mask from PaintMask. ArtOutline and the painters share the path helpers,
 * so picture and mask have one geometry, but corner radii and edge widths are repeated as numbers
 * and must change in both places. Coordinates are picture pixels before the art scale, from the
 * top left.
 */
#include "tools/skinart/ButtonArt.h"

#include "tools/skinart/DomePainter.h"
#include "tools/skinart/Supersample.h"

#include <QPainterPathStroker>
#include <QtMath>

namespace korvo::skinart {
namespace {

// The speaker sign: a box and a cone, facing right.
QPainterPath SpeakerBody(const QRectF& box)
{
    // The cone starts at 0.28 of the width, inside the box that ends at 0.30. The overlap lets
    // united() merge them into one outline, so Expanded puts no dark seam between them.
    const qreal w = box.width();
    const qreal h = box.height();
    QPainterPath path;
    path.addRect(QRectF(box.x(), box.y() + 0.33 * h, 0.30 * w, 0.34 * h));
    QPainterPath cone;
    cone.moveTo(box.x() + 0.28 * w, box.y() + 0.33 * h);
    cone.lineTo(box.x() + w, box.y());
    cone.lineTo(box.x() + w, box.y() + h);
    cone.lineTo(box.x() + 0.28 * w, box.y() + 0.67 * h);
    cone.closeSubpath();
    return path.united(cone);
}

QRectF SpeakerBodyBox(QSizeF size)
{
    return {1.0, 1.5, 10.0, size.height() - 3.0};
}

QPainterPath SpeakerWaves(QSizeF size)
{
    QPainterPath waves;
    // The outer arc reaches x = 9 + 8.5 = 17.5; half the 1.7 stroke and the 0.6 dark edge added by
    // the callers bring it to 18.95, so the picture must be at least 19 wide to hold it.
    const QPointF centre(9.0, size.height() / 2);
    for (qreal radius : {5.0, 8.5}) {
        QRectF arc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        // Without this move arcTo would draw a straight line from the path's current point to the
        // arc's start.
        waves.arcMoveTo(arc, -48);
        waves.arcTo(arc, -48, 96);
    }
    QPainterPathStroker stroker;
    stroker.setWidth(1.7);
    stroker.setCapStyle(Qt::RoundCap);
    QPainterPath stroke = stroker.createStroke(waves);
    stroke.setFillRule(Qt::WindingFill);
    return stroke;
}

QPainterPath Expanded(const QPainterPath& path, qreal width)
{
    // Half of the stroke lies outside the path, so the shape grows by width / 2 on each side: 1.6
    // adds 0.8.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath expanded = path.united(stroker.createStroke(path)).simplified();
    expanded.setFillRule(Qt::WindingFill);
    return expanded;
}

QPainterPath NeedlePath(QSizeF size)
{
    // The stem starts at y 4, inside the round head that ends at 6.4, so the union has no gap. In
    // a picture 7 wide the tip stands at x 3.5, the middle of pixel column 3.
    const qreal cx = size.width() / 2;
    QPainterPath needle;
    needle.addEllipse(QPointF(cx, 3.2), 3.2, 3.2);
    QPainterPath stem;
    stem.moveTo(cx - 1.2, 4.0);
    stem.lineTo(cx + 1.2, 4.0);
    stem.lineTo(cx + 0.7, size.height() - 0.6);
    stem.lineTo(cx, size.height());
    stem.lineTo(cx - 0.7, size.height() - 0.6);
    stem.closeSubpath();
    return needle.united(stem).simplified();
}

QRectF KnobRect(QSizeF size)
{
    // The largest centred square: a 14 x 20 picture gives a side of 14 at (0, 3). PaintKnob and
    // ArtOutline both use it.
    const qreal d = std::min(size.width(), size.height());
    return {(size.width() - d) / 2, (size.height() - d) / 2, d, d};
}

DomeState StateOf(const ArtEntry& entry)
{
    // A pressed record button glows instead of sinking; kinds not listed, masks included, count as
    // Normal.
    switch (entry.kind) {
    case ArtKind::PressedPicture:
    case ArtKind::PressedThumb:
        return entry.glyph == ArtGlyph::Record ? DomeState::Glowing : DomeState::Pressed;
    case ArtKind::DisabledPicture:
        return DomeState::Disabled;
    default:
        return DomeState::Normal;
    }
}

void PaintRoundButton(QPainter& painter, const ArtEntry& entry, QSizeF size, const SkinPalette& palette)
{
    const QRectF rect(QPointF(0, 0), size);
    const DomeState state = StateOf(entry);
    PaintDome(painter, rect, state, palette);
    if (entry.glyph == ArtGlyph::None || entry.glyph == ArtGlyph::Record) {
        return;
    }
    // The sign's side follows the width alone: 50 gives 18 for Transport and 22 for the other
    // round shapes.
    const qreal side = size.width() * (entry.shape == ArtShape::Transport ? 0.36 : 0.44);
    QRectF box(0, 0, side, side);
    // The sign goes down with the pressed cap, which PaintDome lowers by 1; left in place it would
    // seem to slide.
    box.moveCenter(rect.center() + QPointF(0, state == DomeState::Pressed ? 1.0 : 0.0));
    PaintGlyph(painter, entry.glyph, box, palette);
}

void PaintKnob(QPainter& painter, QSizeF size, DomeState state, const SkinPalette& palette)
{
    const QRectF knob = KnobRect(size);
    PaintDome(painter, knob, state, palette);
    // Knurling: fine ridges around the rim.
    const QPointF c = knob.center();
    const qreal r = knob.width() / 2;
    constexpr int kRidges = 18;
    for (int i = 0; i < kRidges; ++i) {
        // 18 ridges stand 20 degrees apart. As y grows downward, x + y below 0 means the upper
        // left, where the light comes from: the ridge at 180 degrees gives -1 and is light, the
        // one at 0 gives 1 and is dark.
        const qreal angle = 2 * M_PI * i / kRidges;
        const QPointF dir(qCos(angle), qSin(angle));
        const bool lit = dir.x() + dir.y() < 0;
        painter.setPen(QPen(lit ? QColor(255, 255, 255, 110) : QColor(0, 0, 0, 120), 0.45));
        painter.drawLine(c + dir * (r * 0.62), c + dir * (r * 0.86));
    }
    // The last ridge's pen is still set and would outline the centre dot.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 70));
    painter.drawEllipse(c, r * 0.16, r * 0.16);
}

// The equaliser's fader cap: a flat metal block with a dark index line
// across its middle, lit from above (from below while it is held).
void PaintFader(QPainter& painter, QSizeF size, DomeState state, const SkinPalette& palette)
{
    const QRectF rect(QPointF(0, 0), size);
    const qreal radius = size.height() * 0.22;
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.bezel);
    painter.drawRoundedRect(rect, radius, radius);
    const QRectF cap = rect.adjusted(0.8, 0.8, -0.8, -0.8);
    const bool held = state == DomeState::Pressed;
    QLinearGradient face(cap.topLeft(), cap.bottomLeft());
    face.setColorAt(0.0, held ? palette.buttonCapShade : palette.buttonCapLight);
    face.setColorAt(0.45, palette.buttonCap);
    face.setColorAt(1.0, held ? palette.buttonCapLight : palette.buttonCapShade);
    painter.setBrush(face);
    painter.drawRoundedRect(cap, radius * 0.8, radius * 0.8);
    const qreal y = cap.center().y();
    // An eighth of the height but at least one pixel: a height of 16 gives 2, a height of 6 gives
    // 1 rather than 0.75.
    const qreal line = std::max(1.0, size.height() / 8);
    painter.fillRect(QRectF(cap.left() + 1.2, y - line / 2, cap.width() - 2.4, line), palette.glyph);
    painter.fillRect(QRectF(cap.left() + 1.2, y + line / 2, cap.width() - 2.4, 0.6),
                     QColor(255, 255, 255, 90));
}

void PaintNeedle(QPainter& painter, QSizeF size, DomeState state, const SkinPalette& palette)
{
    const QPainterPath path = NeedlePath(size);
    const QColor red = state == DomeState::Normal ? palette.needle : palette.needle.lighter(125);
    painter.fillPath(path, red.darker(220));
    QLinearGradient body(0, 0, size.width(), 0);
    body.setColorAt(0.0, red.darker(140));
    body.setColorAt(0.45, red.lighter(135));
    body.setColorAt(1.0, red.darker(160));
    QPainterPathStroker shrink;
    // Subtracting a 0.9 stroke takes 0.45 off the inside of the edge, so the dark red painted
    // first stays visible as a rim.
    shrink.setWidth(0.9);
    painter.fillPath(path.subtracted(shrink.createStroke(path)), body);
    QRadialGradient cap(QPointF(size.width() / 2 - 0.9, 2.2), 2.6);
    cap.setColorAt(0.0, QColor(255, 220, 220));
    cap.setColorAt(0.5, red.lighter(120));
    cap.setColorAt(1.0, red.darker(150));
    painter.setPen(Qt::NoPen);
    painter.setBrush(cap);
    painter.drawEllipse(QPointF(size.width() / 2, 3.2), 2.5, 2.5);
}

// Speaker and mute signs: light metal with a dark edge, so they read on every faceplate.
void PaintSign(QPainter& painter, const QPainterPath& body, QSizeF size, DomeState state,
               const SkinPalette& palette, const QColor& lit)
{
    painter.fillPath(Expanded(body, 1.6), palette.bezel);
    QLinearGradient metal(0, 0, 0, size.height());
    // `lit` matters only while pressed: the speaker passes the cap colour and the mute sign the
    // record glow, so a held mute lights up.
    if (state == DomeState::Pressed) {
        metal.setColorAt(0.0, lit.darker(130));
        metal.setColorAt(1.0, lit.lighter(125));
    } else {
        metal.setColorAt(0.0, palette.buttonCapLight);
        metal.setColorAt(1.0, palette.buttonCapShade);
    }
    painter.fillPath(body, metal);
}

void PaintWindowButton(QPainter& painter, const ArtEntry& entry, QSizeF size, const SkinPalette& palette)
{
    const QRectF rect(QPointF(0, 0), size);
    const DomeState state = StateOf(entry);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.bezel);
    painter.drawRoundedRect(rect, 3.5, 3.5);
    QRectF cap = rect.adjusted(1, 1, -1, -1);
    if (state == DomeState::Pressed) {
        // The cap is inset by 1, so after this shift 0.3 of bezel is left below it. The sign is
        // centred on the shifted cap and moves with it.
        cap.translate(0, 0.7);
    }
    QLinearGradient face(cap.topLeft(), cap.bottomLeft());
    face.setColorAt(0.0, state == DomeState::Pressed ? palette.buttonCapShade : palette.buttonCapLight);
    face.setColorAt(1.0, state == DomeState::Pressed ? palette.buttonCap : palette.buttonCapShade);
    painter.setBrush(face);
    painter.drawRoundedRect(cap, 2.6, 2.6);
    const QPointF c = cap.center();
    QPen pen(palette.glyph, 1.7, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    if (entry.shape == ArtShape::Minimise) {
        painter.drawLine(c + QPointF(-3.0, 0.5), c + QPointF(3.0, 0.5));
    } else {
        painter.drawLine(c + QPointF(-2.8, -2.8), c + QPointF(2.8, 2.8));
        painter.drawLine(c + QPointF(-2.8, 2.8), c + QPointF(2.8, -2.8));
    }
}

void PaintArt(QPainter& painter, const ArtEntry& entry, const SkinPalette& palette)
{
    const QSizeF size(entry.width, entry.height);
    const DomeState state = StateOf(entry);
    switch (entry.shape) {
    case ArtShape::RoundButton:
    case ArtShape::Transport:
    case ArtShape::SmallTransport:
        PaintRoundButton(painter, entry, size, palette);
        break;
    case ArtShape::RoundThumb:
        PaintKnob(painter, size, state, palette);
        break;
    case ArtShape::Fader:
        PaintFader(painter, size, state, palette);
        break;
    case ArtShape::Needle:
        PaintNeedle(painter, size, state, palette);
        break;
    case ArtShape::Speaker: {
        PaintSign(painter, SpeakerBody(SpeakerBodyBox(size)), size, state, palette, palette.buttonCap);
        // The waves go on after the body and look the same in every state; only the body shows a
        // press.
        painter.fillPath(Expanded(SpeakerWaves(size), 1.2), palette.bezel);
        painter.fillPath(SpeakerWaves(size), palette.buttonCapLight);
        break;
    }
    case ArtShape::Mute:
        PaintSign(painter, SpeakerBody(QRectF(0.9, 0.9, size.width() - 1.8, size.height() - 1.8)), size,
                  state, palette, palette.recordGlow);
        break;
    case ArtShape::Minimise:
    case ArtShape::Close:
        PaintWindowButton(painter, entry, size, palette);
        break;
    // These shapes have no painter here, so the canvas keeps its ground colour.
    case ArtShape::Faceplate:
    case ArtShape::FmScale:
    case ArtShape::AmScale:
    case ArtShape::About:
        break;
    }
}

} // namespace

// Each case has to trace the outer edge that its painter fills, dark edge included, because
// ClipToMask blackens everything beyond it.
QPainterPath ArtOutline(ArtShape shape, QSizeF size)
{
    QPainterPath outline;
    switch (shape) {
    case ArtShape::RoundButton:
    case ArtShape::Transport:
    case ArtShape::SmallTransport:
        outline.addEllipse(QRectF(QPointF(0, 0), size));
        break;
    case ArtShape::RoundThumb:
        outline.addEllipse(KnobRect(size));
        break;
    case ArtShape::Needle:
        outline = NeedlePath(size);
        break;
    case ArtShape::Speaker:
        outline = Expanded(SpeakerBody(SpeakerBodyBox(size)), 1.6).united(Expanded(SpeakerWaves(size), 1.2));
        break;
    case ArtShape::Mute:
        // The 0.9 border leaves 0.1 free once the sign has grown by 0.8, so its edge isn't cut at
        // the picture's side.
        outline = Expanded(SpeakerBody(QRectF(0.9, 0.9, size.width() - 1.8, size.height() - 1.8)), 1.6);
        break;
    case ArtShape::Minimise:
    case ArtShape::Close:
        outline.addRoundedRect(QRectF(QPointF(0, 0), size), 3.5, 3.5);
        break;
    case ArtShape::Fader:
        outline.addRoundedRect(QRectF(QPointF(0, 0), size), size.height() * 0.22, size.height() * 0.22);
        break;
    case ArtShape::Faceplate:
    case ArtShape::FmScale:
    case ArtShape::AmScale:
    case ArtShape::About:
        outline.addRect(QRectF(QPointF(0, 0), size));
        break;
    }
    outline.setFillRule(Qt::WindingFill); // overlapping parts (speaker waves) stay filled
    return outline;
}

QImage PaintMask(ArtShape shape, QSize size)
{
    return MaskFromOutline(size, ArtOutline(shape, QSizeF(size)));
}

QImage PaintButtonArt(const ArtEntry& entry, const SkinPalette& palette)
{
    const QSize size(entry.width, entry.height);
    // Pixels on the outline mix with the ground. The mask keeps those at least half covered, so
    // they shade into the well colour instead of black.
    const QImage picture =
        RenderSupersampled(size, palette.well, [&](QPainter& painter) { PaintArt(painter, entry, palette); });
    // Picture and mask both come from RenderSupersampled at the same art scale, so their pixels
    // match one to one, as ClipToMask needs.
    return ClipToMask(picture, PaintMask(entry.shape, size));
}

} // namespace korvo::skinart
