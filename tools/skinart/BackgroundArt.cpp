/*
 * Paints the empty front of a window: a bevelled plate with the recesses, wells and channels its
 * controls stand in, and engraved lettering and frames. Positions come mostly from the window's
 * layout table, converted to pixels, and are drawn in the art's own coordinates; the painter's
 * scale alone makes the larger copy. Order matters, because later shapes cover earlier ones: the
 * plate comes first, then the details. The helpers share one painter and leave their pen and brush
 * behind, so each sets its own before drawing. The result is finally laid on an opaque ground.
 */
#include "tools/skinart/BackgroundArt.h"

#include "tools/skinart/ArtScale.h"
#include "tools/skinart/DialogUnits.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace korvo::skinart {
namespace {

const QColor kCornerColour(0x10, 0x11, 0x12);

// Blends each channel linearly: t = 0 gives a, t = 1 gives b, and 0.25 lies a quarter of the way
// to b. The alpha of both is dropped and the result is opaque. t is not clamped, so it has to stay
// within 0 to 1.
QColor Mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QColor WithAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// Decides the colour of the offset copy under engraved ink: light ink gets a black one, dark ink a
// white one, so the marks stand out on either kind of plate.
bool IsLight(const QColor& color)
{
    return color.lightnessF() > 0.5;
}

// The edges of the recesses: walls in shadow at the top left, lit at the bottom right.
QColor WallShadow(const SkinScheme& scheme)
{
    // The factor is a percentage that divides the brightness: at 210 a value of 210 becomes 100.
    // In lighter() below it multiplies instead, so 118 raises a value of 100 to 118.
    return scheme.base.darker(210);
}
QColor WallLight(const SkinScheme& scheme)
{
    return scheme.highlight.lighter(118);
}

// What the helpers need to draw on one window. It holds references, so the painter, scheme and
// palette must outlive it; PaintBackground keeps it only for its own call. The size is in the
// art's coordinates, not in the pixels of a scaled image.
struct Face {
    QPainter& painter;
    const SkinScheme& scheme;
    const SkinPalette& palette;
    QSizeF size;
};

void PaintPlate(const Face& face, qreal radius)
{
    QPainter& p = face.painter;
    const QRectF plate(QPointF(0, 0), face.size);
    QLinearGradient material(plate.topLeft(), plate.bottomLeft());
    material.setColorAt(0.0, Mix(face.scheme.base, face.scheme.highlight, 0.62));
    material.setColorAt(0.55, Mix(face.scheme.base, face.scheme.highlight, 0.32));
    material.setColorAt(1.0, face.scheme.base);
    p.setPen(Qt::NoPen);
    p.setBrush(material);
    p.drawRoundedRect(plate, radius, radius);

    // Bevel: light on the top and left edges, dark on the bottom and right.
    const QRectF bevel = plate.adjusted(1.5, 1.5, -1.5, -1.5);
    // The width and height place the slanted border between the lit and the dark half of the
    // bevel. On a face of 400 by 200 the polygon runs through (0, 0), (400, 0), (350, 50), (50,
    // 150) and (0, 200), so the change of tone cuts the top right and bottom left corners at 45
    // degrees.
    const qreal w = face.size.width();
    const qreal h = face.size.height();
    QPainterPath upperLeft;
    upperLeft.addPolygon(QPolygonF({QPointF(0, 0), QPointF(w, 0), QPointF(w - h * 0.25, h * 0.25),
                                    QPointF(h * 0.25, h - h * 0.25), QPointF(0, h)}));
    p.save();
    p.setClipPath(upperLeft);
    p.setPen(QPen(WithAlpha(face.scheme.highlight.lighter(150), 200), 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(bevel, radius - 1.5, radius - 1.5);
    // The rest of the plate is computed by subtraction, so the two clips meet without overlapping
    // and the same rounded outline can be stroked once in each tone.
    QPainterPath lowerRight;
    lowerRight.addRect(plate);
    lowerRight = lowerRight.subtracted(upperLeft);
    p.setClipPath(lowerRight);
    p.setPen(QPen(WithAlpha(face.scheme.base.darker(220), 210), 2.0));
    p.drawRoundedRect(bevel, radius - 1.5, radius - 1.5);
    // Removes the clip. Without this the dark rim below would appear only on the lower right part
    // of the plate.
    p.restore();
    p.setPen(QPen(WithAlpha(face.scheme.base.darker(330), 255), 1.0));
    p.setBrush(Qt::NoBrush);
    // A pen 1 wide is centred on its path; the inset of 0.5 keeps the whole line inside the plate,
    // where it covers the outermost pixel.
    p.drawRoundedRect(plate.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
}

// A recess cut into the faceplate: a chamfer `lip` wide, then a flat floor of `floor`.
void PaintRecess(const Face& face, const QRectF& floor, qreal radius, qreal lip, const QColor& floorColor)
{
    // Works from the outside in, each shape covering the middle of the one before. With a lip of 3
    // the chamfer stays visible 2 pixels wide, then comes a dark line of 1 pixel, then the floor.
    // The floor rectangle itself is not reduced: the lip is added around it and needs room on the
    // plate.
    QPainter& p = face.painter;
    const QRectF outer = floor.adjusted(-lip, -lip, lip, lip);
    QLinearGradient chamfer(outer.topLeft(), outer.bottomRight());
    chamfer.setColorAt(0.0, WallShadow(face.scheme));
    chamfer.setColorAt(0.5, Mix(WallShadow(face.scheme), WallLight(face.scheme), 0.35));
    chamfer.setColorAt(1.0, WallLight(face.scheme));
    p.setPen(Qt::NoPen);
    p.setBrush(chamfer);
    p.drawRoundedRect(outer, radius + lip, radius + lip);
    p.setBrush(QColor(0x0B, 0x12, 0x18));
    p.drawRoundedRect(floor.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    p.setBrush(floorColor);
    p.drawRoundedRect(floor, radius, radius);
}

// Soft shadow inside a recess, along its top and left walls, `depth` pixels deep.
void PaintInnerShadow(const Face& face, const QRectF& floor, qreal radius, qreal depth)
{
    QPainter& p = face.painter;
    p.save();
    // The clip follows the rounded floor, so the square gradient strips below cannot spill over
    // its corners onto the chamfer.
    QPainterPath clip;
    clip.addRoundedRect(floor, radius, radius);
    p.setClipPath(clip);
    QLinearGradient top(floor.topLeft(), floor.topLeft() + QPointF(0, depth));
    top.setColorAt(0.0, QColor(0, 0, 0, 90));
    top.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(floor.x(), floor.y(), floor.width(), depth), top);
    QLinearGradient left(floor.topLeft(), floor.topLeft() + QPointF(depth, 0));
    left.setColorAt(0.0, QColor(0, 0, 0, 70));
    left.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(floor.x(), floor.y(), depth, floor.height()), left);
    // A lit line on the bottom row of the floor. It starts and ends one radius in from the sides,
    // where the rounded corners leave the edge straight.
    p.fillRect(QRectF(floor.x() + radius, floor.bottom() - 1, floor.width() - 2 * radius, 1),
               QColor(255, 255, 255, 110));
    p.restore();
}

void PaintButtonWell(const Face& face, const QPointF& centre, qreal capRadius)
{
    QPainter& p = face.painter;
    const qreal outer = capRadius + 2.5;
    QLinearGradient chamfer(centre - QPointF(outer, outer), centre + QPointF(outer, outer));
    chamfer.setColorAt(0.0, WallShadow(face.scheme));
    chamfer.setColorAt(1.0, WallLight(face.scheme));
    p.setPen(Qt::NoPen);
    p.setBrush(chamfer);
    p.drawEllipse(centre, outer, outer);
    p.setBrush(face.palette.well);
    p.drawEllipse(centre, capRadius + 0.9, capRadius + 0.9);
}

// The rounded-square counterpart of PaintButtonWell: 2 pixels of surround less 0.7 of well leave a
// chamfer of 1.3 pixels.
void PaintWindowButtonWell(const Face& face, const QRectF& button)
{
    QPainter& p = face.painter;
    const QRectF outer = button.adjusted(-2, -2, 2, 2);
    QLinearGradient chamfer(outer.topLeft(), outer.bottomRight());
    chamfer.setColorAt(0.0, WallShadow(face.scheme));
    chamfer.setColorAt(1.0, WallLight(face.scheme));
    p.setPen(Qt::NoPen);
    p.setBrush(chamfer);
    p.drawRoundedRect(outer, 5, 5);
    p.setBrush(face.palette.well);
    p.drawRoundedRect(button.adjusted(-0.7, -0.7, 0.7, 0.7), 4, 4);
}

// The groove a round-thumb slider runs in, with engraved graduation below it.
void PaintSliderChannel(const Face& face, const QRect& slider, int graduations)
{
    QPainter& p = face.painter;
    const qreal cy = slider.y() + slider.height() / 2.0;
    // A slot wide enough to hold the slider's own groove in both looks.
    const QRectF slot(slider.x() + 1, cy - 5, slider.width() - 2, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(WallLight(face.scheme));
    // This light shape is almost covered by the slot drawn next. It reaches 1 pixel below the slot
    // but only half a pixel beyond the other sides, so the lower edge looks lit.
    p.drawRoundedRect(slot.adjusted(-0.5, -0.5, 0.5, 1.0), 5, 5);
    QLinearGradient floor(slot.topLeft(), slot.bottomLeft());
    floor.setColorAt(0.0, QColor(0x05, 0x06, 0x07));
    floor.setColorAt(0.5, face.palette.well);
    floor.setColorAt(1.0, face.palette.well.lighter(160));
    p.setBrush(floor);
    p.drawRoundedRect(slot, 4.5, 4.5);

    // The marks start and end 5.5 pixels inside the slider. For x = 10 and a width of 111 they run
    // from 15.5 to 115.5, and 10 graduations put one every 10 pixels. A tick is 1 wide and centred
    // on its position, so the first covers exactly pixel 15.
    const qreal first = slider.x() + 5.5;
    const qreal last = slider.x() + slider.width() - 5.5;
    const QColor ink = face.scheme.engraving;
    const QColor shadow = IsLight(ink) ? QColor(0, 0, 0, 110) : QColor(255, 255, 255, 120);
    // Draws one tick more than there are graduations, since both ends get one. The count divides
    // the distance below and must not be zero.
    for (int i = 0; i <= graduations; ++i) {
        const qreal x = first + (last - first) * i / graduations;
        // Longer ticks mark both ends and the middle: 0, 5 and 10 of 10 graduations. An odd count
        // has no middle tick.
        const bool major = i == 0 || i == graduations || i * 2 == graduations;
        const QRectF tick(x - 0.5, cy + 8, 1, major ? 4 : 2.5);
        p.fillRect(tick.translated(0, 1), shadow);
        p.fillRect(tick, WithAlpha(ink, 170));
    }
}

// The slot a fader runs in, with engraved marks at +12, +6, 0, -6 and -12 dB
// on its left; the 0 dB mark is longer. `travel` is the fader cap's height:
// its centre runs from travel / 2 below the top to travel / 2 above the bottom.
void PaintFaderChannel(const Face& face, const QRect& slider, qreal travel)
{
    QPainter& p = face.painter;
    const qreal cx = slider.x() + slider.width() / 2.0;
    // For a slider at y = 20 that is 108 high and a travel of 8, the cap's centre runs from 24 to
    // 124. The slot reaches 3 pixels further at both ends, from 21 to 127.
    const qreal top = slider.y() + travel / 2;
    const qreal bottom = slider.y() + slider.height() - travel / 2;
    const QRectF slot(cx - 2.5, top - 3, 5, bottom - top + 6);
    p.setPen(Qt::NoPen);
    p.setBrush(WallLight(face.scheme));
    p.drawRoundedRect(slot.adjusted(-0.5, -0.5, 1.0, 1.0), 2.5, 2.5);
    QLinearGradient floor(slot.topLeft(), slot.topRight());
    floor.setColorAt(0.0, QColor(0x05, 0x06, 0x07));
    floor.setColorAt(0.6, face.palette.well);
    floor.setColorAt(1.0, face.palette.well.lighter(160));
    p.setBrush(floor);
    p.drawRoundedRect(slot, 2.2, 2.2);

    const QColor ink = face.scheme.engraving;
    const QColor shadow = IsLight(ink) ? QColor(0, 0, 0, 110) : QColor(255, 255, 255, 120);
    constexpr int kMarks = 4;
    // Five marks divide the run of the cap's centre into four equal parts: between 24 and 124 they
    // stand at 24, 49, 74, 99 and 124. The middle one, i = 2, is the 0 dB mark. Since they use the
    // same ends as the cap's centre, they line up with it only while `travel` matches the cap's
    // height.
    for (int i = 0; i <= kMarks; ++i) {
        const qreal y = top + (bottom - top) * i / kMarks;
        const bool zero = i * 2 == kMarks;
        const qreal length = zero ? 5.0 : 3.0;
        const QRectF tick(slider.x() - 0.5, y - 0.5, length, 1);
        p.fillRect(tick.translated(0, 1), shadow);
        p.fillRect(tick, WithAlpha(ink, zero ? 220 : 170));
    }
}

// Draws the text twice, first a contrasting copy one pixel lower and then the ink over it, which
// makes the letters look cut in. `baseline` is the left end of the line the letters stand on, not
// the top left corner of the text.
void PaintEngravedText(const Face& face, const QPointF& baseline, const QString& text, int pixelSize,
                       int spacing)
{
    QPainter& p = face.painter;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    p.setFont(font);
    const QColor ink = face.scheme.engraving;
    p.setPen(IsLight(ink) ? QColor(0, 0, 0, 120) : QColor(255, 255, 255, 150));
    p.drawText(baseline + QPointF(0, 1), text);
    p.setPen(WithAlpha(ink, 225));
    p.drawText(baseline, text);
}

// An engraved line: a dark cut with a lit lower edge.
void PaintEngravedRule(const Face& face, qreal x1, qreal x2, qreal y)
{
    face.painter.fillRect(QRectF(x1, y, x2 - x1, 1), WithAlpha(face.scheme.base.darker(200), 170));
    face.painter.fillRect(QRectF(x1, y + 1, x2 - x1, 1), WithAlpha(face.scheme.highlight.lighter(140), 120));
}

// Slots of a loudspeaker grille, each a short rounded cut.
void PaintGrille(const Face& face, const QRectF& area, int rows)
{
    QPainter& p = face.painter;
    // The pitch may be a fraction: an area 14 high at y = 204 with 3 rows puts the slots at 204,
    // 208.67 and 213.33, and antialiasing softens their edges. `rows` must not be zero.
    const qreal pitch = area.height() / rows;
    for (int row = 0; row < rows; ++row) {
        const QRectF slot(area.x(), area.y() + row * pitch, area.width(), 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(WithAlpha(face.scheme.highlight.lighter(140), 110));
        p.drawRoundedRect(slot.translated(0, 1), 1, 1);
        p.setBrush(WithAlpha(face.palette.well, 200));
        p.drawRoundedRect(slot, 1, 1);
    }
}

// Layout places are in units, not pixels. Wells, frames and the dial all take their positions
// through this one conversion, so they stay aligned with each other.
QRect PixelRect(const ArtPlace& place)
{
    return ToPixels(place, kNormalUnits);
}

QRectF DialWindow(std::span<const ArtPlace> places)
{
    // Starts as a null rectangle, which united() ignores, so the first matching place alone sets
    // the bounds.
    QRect dial;
    for (const ArtPlace& place : places) {
        if (place.kind == ArtPlaceKind::DialLabel || place.kind == ArtPlaceKind::DialScale ||
            place.kind == ArtPlaceKind::TuningSlider) {
            dial = dial.united(PixelRect(place));
        }
    }
    // The margin is 6 pixels on three sides but 4 at the bottom.
    return QRectF(dial).adjusted(-6, -6, 6, 4);
}

void PaintControlSeats(const Face& face, std::span<const ArtPlace> places, int graduations)
{
    for (const ArtPlace& place : places) {
        const QRect rect = PixelRect(place);
        const QPointF topLeft = rect.topLeft();
        // The button cases use only the top left corner of the place and a fixed picture size: 12
        // pixels for a round button, 34 and 22 for the two transport sizes, 14 for a window
        // button. If one of those pictures changes size, its centre and radius here must change
        // with it. Kinds without a case get no seat, among them the dial's parts, which lie in the
        // recess PaintMainFace cuts.
        switch (place.kind) {
        case ArtPlaceKind::RoundButton:
            PaintButtonWell(face, topLeft + QPointF(6, 6), 6);
            break;
        case ArtPlaceKind::Transport:
            PaintButtonWell(face, topLeft + QPointF(17, 17), 17);
            break;
        case ArtPlaceKind::SmallTransport:
            PaintButtonWell(face, topLeft + QPointF(11, 11), 11);
            break;
        case ArtPlaceKind::WindowButton:
            PaintWindowButtonWell(face, QRectF(topLeft, QSizeF(14, 14)));
            break;
        case ArtPlaceKind::Slider:
            PaintSliderChannel(face, rect, graduations);
            break;
        case ArtPlaceKind::Fader:
            // The last argument is the height of the fader's cap, from which the slot and the dB
            // marks are computed.
            PaintFaderChannel(face, rect, 8);
            break;
        case ArtPlaceKind::List: {
            const QRectF floor = QRectF(rect).adjusted(-4, -4, 4, 4);
            PaintRecess(face, floor, 3, 2.5, face.palette.dial);
            PaintInnerShadow(face, floor, 3, 3);
            break;
        }
        default:
            break;
        }
    }
}

void PaintMainFace(const Face& face, std::span<const ArtPlace> places)
{
    // The dial's recess follows the layout, while the name, the rule and the grille below stand at
    // fixed coordinates. Moving controls in the layout therefore moves the recess but not these
    // three, which must be checked by hand.
    const QRectF dial = DialWindow(places);
    PaintRecess(face, dial, 4, 3, face.palette.dial);
    PaintInnerShadow(face, dial, 4, 4);
    PaintControlSeats(face, places, 10);
    PaintEngravedText(face, QPointF(20, 21), QStringLiteral("KORVO"), 12, 2);
    PaintEngravedRule(face, 88, 318, 14.5);
    PaintGrille(face, QRectF(112, 204, 146, 14), 3);
}

// A thin engraved frame that groups controls, as printed on a front panel.
void PaintEngravedFrame(const Face& face, const QRectF& frame)
{
    QPainter& p = face.painter;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(WithAlpha(face.scheme.highlight.lighter(140), 120), 1.0));
    p.drawRoundedRect(frame.translated(1, 1), 5, 5);
    p.setPen(QPen(WithAlpha(face.scheme.base.darker(200), 170), 1.0));
    p.drawRoundedRect(frame, 5, 5);
}

// The frame around a group of places (in pixels), `margin` pixels wide.
QRectF GroupFrame(std::span<const ArtPlace> places, std::initializer_list<int> controls, qreal margin)
{
    QRect group;
    for (const ArtPlace& place : places) {
        // Controls are matched by number and their order does not matter. A number that the layout
        // lacks adds nothing and raises no error, so a renumbered control silently drops out of
        // its frame.
        if (std::find(controls.begin(), controls.end(), place.control) != controls.end()) {
            group = group.united(PixelRect(place));
        }
    }
    // The shift by half a pixel centres the 1-pixel pen on a pixel row, so the frame's straight
    // sides stay sharp at scale 1.
    return QRectF(group).adjusted(-margin, -margin, margin, margin).translated(0.5, 0.5);
}

void PaintDrawerFace(const Face& face, std::span<const ArtPlace> places)
{
    // The tabs with their captions, and the side buttons with theirs.
    PaintEngravedFrame(face, GroupFrame(places, {1070, 1071, 1057, 1058, 1095, 1096}, 6));
    QRectF side = GroupFrame(places, {1052, 1098, 1053, 1054, 1097, 1099}, 6);
    // A margin of 0 gives the button's left edge plus the half-pixel shift. For a button at x =
    // 100 the centre becomes 106.5 and the frame runs from 84.5 to 128.5, 44 wide and still on the
    // pixel grid. Only the top and bottom of `side` are kept from the group.
    const qreal buttonCentre = GroupFrame(places, {1052}, 0).left() + 6; // the 12-pixel button's centre
    side.setLeft(buttonCentre - 22);
    side.setRight(buttonCentre + 22);
    PaintEngravedFrame(face, side);
    PaintControlSeats(face, places, 10);
    PaintEngravedText(face, QPointF(62, 25), QStringLiteral("KORVO"), 12, 2);
    PaintEngravedRule(face, 130, 500, 18.5);
}

void PaintPanelFace(const Face& face, std::span<const ArtPlace> places)
{
    // The transport group; its places are smaller than the art that stands on them.
    PaintEngravedFrame(face, GroupFrame(places, {1114, 1117, 1055}, 6).adjusted(0, 0, 3, 2));
    PaintControlSeats(face, places, 10);
}

void PaintEqualizerFace(const Face& face, std::span<const ArtPlace> places)
{
    // The preamp apart from the ten bands, each group with its captions.
    PaintEngravedFrame(face, GroupFrame(places, {1200, 1221}, 4));
    // The frame is the box around the listed controls, so naming the outer ones is enough as long
    // as the others lie between them.
    PaintEngravedFrame(face, GroupFrame(places, {1201, 1210, 1211, 1220}, 4));
    PaintControlSeats(face, places, 10);
}

} // namespace

QImage PaintBackground(SkinWindow window, const SkinScheme& scheme, const SkinPalette& palette)
{
    const ArtSize size = GetBackgroundSize(window);
    const int scale = ArtScale();
    QImage image(size.width * scale, size.height * scale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the area outside the rounded plate is never
    // painted, so it has to be cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Face face{painter, scheme, palette, QSizeF(size.width, size.height)};
    const std::span<const ArtPlace> places = GetArtLayout(window);
    // A window without a case would get no plate and come out entirely in the corner colour, so a
    // new window needs one here.
    switch (window) {
    case SkinWindow::Main:
        PaintPlate(face, 9);
        PaintMainFace(face, places);
        break;
    case SkinWindow::RecordedDrawer:
    case SkinWindow::ScheduleDrawer:
        PaintPlate(face, 9);
        PaintDrawerFace(face, places);
        break;
    case SkinWindow::TimeShiftPanel:
        PaintPlate(face, 7);
        PaintPanelFace(face, places);
        break;
    case SkinWindow::EqualizerPanel:
        PaintPlate(face, 7);
        PaintEqualizerFace(face, places);
        break;
    }
    // Finishes the drawing before the image is used as the source of the copy below.
    painter.end();
    // The windows copy the background without blending: outside the rounded plate the
    // corners are a near-black rim, like the shadow of the case.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(kCornerColour);
    // Both images have the same size in pixels, so this painter needs no scale. It is a temporary
    // that ends with the statement, which leaves the image complete before it is returned.
    QPainter(&opaque).drawImage(0, 0, image);
    return opaque;
}

} // namespace korvo::skinart
