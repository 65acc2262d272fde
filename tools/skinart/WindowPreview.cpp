/*
 * Composes one program window as a still image, to judge the skin's art without running the
 * program. ComposeWindow paints the background, then walks the window's layout and hands each
 * place with its pixel rectangle to DrawPlace, which picks a drawing routine by the place's kind.
 * Button, knob and fader pictures go through DrawMasked, while labels, captions, combos and lists
 * are painted directly with sample texts. The helpers share one Canvas, so a change one of them
 * makes to the painter's pen, brush, font or composition mode stays in force for the next.
 */
#include "tools/skinart/WindowPreview.h"

#include "tools/skinart/ArtRenderer.h"
#include "tools/skinart/DialogUnits.h"
#include "ui/skin/CaptionColors.h"

#include <QFont>
#include <QPainter>

namespace korvo::skinart {
namespace {

using A = korvo::Art;

// The large look stretches width and height by different factors. A 14 by 14 window button becomes
// 21 by 19, since 14 * 1.375 = 19.25 is cut to 19.
constexpr double kLargeScaleX = 1.5;
constexpr double kLargeScaleY = 1.375;

// One control's art for both looks. DrawMasked takes either the normal pair or the large pair, so
// a picture is never cut with the other look's mask. A control with only one size of art names the
// same pair twice.
struct Pictures {
    korvo::Art normal;
    korvo::Art normalMask;
    korvo::Art large;
    korvo::Art largeMask;
};

// What the drawing helpers need to know about the window being composed. It holds references to
// the painter and the palette, so both must outlive it. The scheme index is used for the caption
// colours, the palette for the art and the dial's ground.
struct Canvas {
    QPainter& painter;
    SkinWindow window;
    int schemeIndex;
    const SkinPalette& palette;
    bool large;
};

// The number must be one that FindArt knows, because its result is dereferenced without a test.
QImage Picture(int number, const SkinPalette& palette)
{
    return RenderArt(*FindArt(number), palette);
}

// Paints `picture` through `mask` with its top left at `at`, stretched to `size`.
void DrawMasked(const Canvas& canvas, QPoint at, const Pictures& pictures, QSize size = {})
{
    // The look selects the picture here and its mask below by the same flag, so the two belong
    // together. The loop reads the mask at the picture's coordinates, so the mask must cover the
    // whole picture.
    const QImage picture =
        Picture(ArtNumber(canvas.large ? pictures.large : pictures.normal), canvas.palette);
    const QImage mask =
        Picture(ArtNumber(canvas.large ? pictures.largeMask : pictures.normalMask), canvas.palette);
    // Cutting needs an alpha channel. In this format the value 0 written below is a fully
    // transparent pixel, not black.
    QImage cut = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < cut.height(); ++y) {
        for (int x = 0; x < cut.width(); ++x) {
            // Index 0 is the mask's black, which lies outside the outline. The test reads the
            // colour index and not the colour, so the mask has to stay an indexed image.
            if (mask.pixelIndex(x, y) == 0) {
                cut.setPixel(x, y, 0);
            }
        }
    }
    // A default QSize is invalid, which keeps the picture at its own size. Scaling comes after the
    // cut, so the smoothing blends the edge into transparency and not into the colour outside the
    // outline.
    if (size.isValid() && size != cut.size()) {
        cut = cut.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    canvas.painter.drawImage(at, cut);
}

// Maps a control to its pictures for both looks. The large buttons share one mask and the four
// small ones another, so a new picture must fit the outline of its group. A control not listed
// gets the pause button.
Pictures TransportPictures(int control)
{
    switch (control) {
    case 1067:
        return {A::Play, A::TransportMask, A::PlayLarge, A::TransportMaskLarge};
    case 1074:
        return {A::Stop, A::TransportMask, A::StopLarge, A::TransportMaskLarge};
    case 1114:
        return {A::Start, A::SmallTransportMask, A::StartLarge, A::SmallTransportMaskLarge};
    case 1115:
        return {A::Rewind, A::SmallTransportMask, A::RewindLarge, A::SmallTransportMaskLarge};
    case 1116:
        return {A::FastForward, A::SmallTransportMask, A::FastForwardLarge, A::SmallTransportMaskLarge};
    case 1117:
        return {A::End, A::SmallTransportMask, A::EndLarge, A::SmallTransportMaskLarge};
    default:
        return {A::Pause, A::TransportMask, A::PauseLarge, A::TransportMaskLarge}; // pause
    }
}

// The number alone does not settle the text: 1093 and 1098 read differently depending on the
// window. An unknown control yields an empty string.
QString CaptionText(SkinWindow window, int control)
{
    switch (control) {
    case 1087:
        return QStringLiteral("Sched");
    case 1088:
        return QStringLiteral("EQ");
    case 1089:
        return QStringLiteral("Presets");
    case 1090:
        return QStringLiteral("TS");
    case 1091:
        return QStringLiteral("Band");
    case 1092:
        return QStringLiteral("Seek");
    case 1093:
        return window == SkinWindow::Main ? QStringLiteral("Rec") : QStringLiteral("Time Shift");
    case 1095:
        return QStringLiteral("Scheduled");
    case 1096:
        return QStringLiteral("Recorded");
    case 1097:
        return QStringLiteral("Remove");
    case 1098:
        return window == SkinWindow::ScheduleDrawer ? QStringLiteral("Edit") : QStringLiteral("Remove");
    case 1099:
        return QStringLiteral("Add");
    case 1221:
        return QStringLiteral("Pre");
    case 1223:
        return QStringLiteral("On");
    case 1225:
        return QStringLiteral("Preset");
    case 1226:
        return QStringLiteral("Equaliser");
    case 1227:
        return QStringLiteral("+12");
    case 1228:
        return QStringLiteral("0");
    case 1229:
        return QStringLiteral("-12");
    default:
        // The ten equaliser bands are numbered in a row, so the offset from 1211 is the index:
        // 1211 gives "31" and 1220 gives "16k". The range test keeps the index inside the table.
        if (control >= 1211 && control <= 1220) {
            static const char* const kBands[] = {"31", "62", "125", "250", "500",
                                                 "1k", "2k", "4k",  "8k",  "16k"};
            return QString::fromLatin1(kBands[control - 1211]);
        }
        return {};
    }
}

// Sizes are in pixels and not points, so the text keeps its size whatever resolution the paint
// device reports.
QFont Arial(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Measures the text first, paints a rounded plate around that measure and then writes the text on
// it. Font, box and alignment must be the same for measuring and writing, or the text would slip
// off its plate.
void DrawCaption(const Canvas& canvas, const ArtPlace& place, const QRect& rect)
{
    const QString text = CaptionText(canvas.window, place.control);
    int align = Qt::AlignHCenter;
    if (place.control == 1095 || place.control == 1096) {
        align = Qt::AlignLeft;
    } else if (canvas.window == SkinWindow::TimeShiftPanel) {
        align = Qt::AlignRight;
    } else if (canvas.window == SkinWindow::EqualizerPanel &&
               (place.control == 1226 || place.control == 1223)) {
        // This test must come before the next one: 1226 would also pass "1225 and above" and be
        // aligned right. What remains for the right side is 1225 and the scale marks 1227 to 1229,
        // while the band names stay centred.
        align = Qt::AlignLeft;
    } else if (canvas.window == SkinWindow::EqualizerPanel && place.control >= 1225) {
        align = Qt::AlignRight;
    }
    // Room for the text to spill over on the side it grows to, as a static's text does.
    const QRect box = align == Qt::AlignLeft    ? rect.adjusted(0, -4, 40, 4)
                      : align == Qt::AlignRight ? rect.adjusted(-40, -4, 0, 4)
                                                : rect.adjusted(-20, -4, 20, 4);
    QPainter& p = canvas.painter;
    p.setFont(Arial(canvas.large ? 14 : 10));
    // On its nameplate, in the ink the program gives the scheme's captions.
    const QRect line = p.fontMetrics().boundingRect(box, align | Qt::AlignVCenter, text);
    p.setPen(Qt::NoPen);
    p.setBrush(ColorFromColorref(CaptionPlateColorref(canvas.schemeIndex)));
    p.drawRoundedRect(QRectF(line.adjusted(-2, -1, 2, 1)), 2.0, 2.0);
    const bool rec = canvas.window == SkinWindow::Main && place.control == 1093;
    // Setting a pen again is essential, since the plate was drawn with none and QPainter writes no
    // text without a pen.
    p.setPen(ColorFromColorref(rec ? RecCaptionColorref(canvas.schemeIndex)
                                   : CaptionColorref(canvas.schemeIndex)));
    p.drawText(box, align | Qt::AlignVCenter, text);
}

// The rectangles passed to drawText are extended equally above and below. That keeps the text
// centred where it was, yet gives tall glyphs room, because drawText clips to its rectangle by
// default.
void DrawDialLabel(const Canvas& canvas, const ArtPlace& place, const QRect& rect)
{
    QPainter& p = canvas.painter;
    const bool large = canvas.large;
    switch (place.control) {
    case 1040:
        p.fillRect(rect, canvas.palette.dial);
        p.setFont(Arial(large ? 52 : 40));
        p.setPen(Qt::black);
        p.drawText(rect.adjusted(0, -8, 0, 8), Qt::AlignCenter, QStringLiteral("96.3"));
        break;
    case 1078:
        p.fillRect(rect, canvas.palette.dial);
        p.setFont(Arial(large ? 32 : 20));
        p.setPen(Qt::black);
        p.drawText(rect.adjusted(0, -4, 0, 4), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("FM"));
        break;
    case 1046:
        p.fillRect(rect, canvas.palette.dial);
        p.setFont(Arial(large ? 14 : 10));
        p.setPen(Qt::black);
        p.drawText(rect.adjusted(0, -2, 0, 2), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Recording to Morning Show.mp3 (12 min)"));
        break;
    // Unlike the labels above, this one fills no ground, so what was painted before stays visible
    // around the letters.
    case 1052:
        p.setFont(Arial(large ? 18 : 14, true));
        p.setPen(QColor(0xFF, 0, 0));
        p.drawText(rect.adjusted(0, -3, 0, 3), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("REC"));
        break;
    default:
        break;
    }
}

void DrawCombo(const Canvas& canvas, const QRect& rect, const QString& text)
{
    QPainter& p = canvas.painter;
    // Only position and width come from the layout; the height is fixed for each look.
    const QRect box(rect.x(), rect.y(), rect.width(), canvas.large ? 28 : 21);
    p.setPen(QColor(0x60, 0x66, 0x6C));
    p.setBrush(QColor(0xFA, 0xFB, 0xFC));
    // The half-pixel inset puts the one-pixel outline on pixel centres, so its straight sides stay
    // sharp under antialiasing.
    p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setFont(Arial(canvas.large ? 14 : 11));
    p.setPen(Qt::black);
    // The 18 pixels left free on the right keep the text clear of the arrow.
    p.drawText(box.adjusted(6, 0, -18, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    p.drawText(box.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("\u25BE"));
}

void DrawList(const Canvas& canvas, const QRect& rect)
{
    QPainter& p = canvas.painter;
    p.fillRect(rect, canvas.palette.dial);
    const int row = canvas.large ? 24 : 18;
    const QRect header(rect.x(), rect.y(), rect.width(), row);
    p.fillRect(header, QColor(0xEE, 0xF1, 0xF4));
    p.setPen(QColor(0xA0, 0xA8, 0xB0));
    p.drawLine(header.bottomLeft(), header.bottomRight());
    p.setFont(Arial(canvas.large ? 14 : 11));
    p.setPen(Qt::black);
    p.drawText(header.adjusted(6, 0, 0, 0), Qt::AlignVCenter,
               QStringLiteral("Event        Date & Time                 Length    Station"));
    const char* const rows[] = {"Morning Show   Tue, 12/15 @ 07:00 AM   60 min   96.3 FM",
                                "Jazz Hour       Tue, 12/15 @ 09:00 PM   60 min   88.5 FM"};
    for (int i = 0; i < 2; ++i) {
        // Row 0 starts one row height down, below the header: at 18 pixels in the normal look,
        // with the second row at 36.
        p.drawText(QRect(rect.x() + 6, rect.y() + row * (i + 1), rect.width(), row), Qt::AlignVCenter,
                   QString::fromUtf8(rows[i]));
    }
}

void DrawPlace(const Canvas& canvas, const ArtPlace& place, const QRect& rect)
{
    const bool mainWindow = canvas.window == SkinWindow::Main;
    const QSize windowScaled = canvas.large ? QSize(21, 19) : QSize(14, 14);
    switch (place.kind) {
    case ArtPlaceKind::RoundButton:
        DrawMasked(canvas, rect.topLeft(),
                   {A::RoundButton, A::RoundButtonMask, A::RoundButtonLarge, A::RoundButtonMaskLarge});
        break;
    case ArtPlaceKind::Transport:
    case ArtPlaceKind::SmallTransport:
        DrawMasked(canvas, rect.topLeft(), TransportPictures(place.control));
        break;
    case ArtPlaceKind::WindowButton:
        // The window buttons have a single size of art, so both looks name the same pair and the
        // explicit size does the stretching. Only 1047 in the main window is the minimise button;
        // any other window button is drawn as close.
        DrawMasked(canvas, rect.topLeft(),
                   mainWindow && place.control == 1047
                       ? Pictures{A::Minimise, A::MinimiseMask, A::Minimise, A::MinimiseMask}
                       : Pictures{A::Close, A::CloseMask, A::Close, A::CloseMask},
                   windowScaled);
        break;
    case ArtPlaceKind::Speaker:
        DrawMasked(canvas, rect.topLeft(),
                   {A::Speaker, A::SpeakerMask, A::SpeakerLarge, A::SpeakerMaskLarge});
        break;
    case ArtPlaceKind::Mute:
        DrawMasked(canvas, rect.topLeft(), {A::Mute, A::MuteMask, A::MuteLarge, A::MuteMaskLarge});
        break;
    case ArtPlaceKind::DialScale:
        canvas.painter.fillRect(
            QRect(rect.topLeft(), QSize(canvas.large ? 351 : 234, canvas.large ? 27 : 18)),
            canvas.palette.dial);
        // Multiplying lets the scale's white areas take the dial colour painted just before, while
        // black marks stay black.
        canvas.painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        canvas.painter.drawImage(
            rect.topLeft(),
            Picture(ArtNumber(ForLook(canvas.large, A::FmScale, A::FmScaleLarge)), canvas.palette));
        // Without this reset, everything painted later would be multiplied into the picture too.
        canvas.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    case ArtPlaceKind::TuningSlider: {
        constexpr int kPosition = 84; // 96.3 MHz of 87.9-107.9 MHz in 200 steps
        // Integer arithmetic that rounds 84/200 of the travel to the nearest pixel. The travel is
        // 7 less than the width, which leaves 3 pixels free at either end. At width 234 it is 227:
        // (2 * 84 * 227 + 200) / 400 = 95, so the centre is at x + 98.
        const int centre = rect.x() + 3 + (2 * kPosition * (rect.width() - 7) + 200) / 400;
        DrawMasked(canvas, QPoint(centre - 3, rect.y() + rect.height() / 2 - 6),
                   {A::Needle, A::NeedleMask, A::NeedleLarge, A::NeedleMaskLarge});
        break;
    }
    case ArtPlaceKind::Slider: {
        // Puts the knob at 70 percent of its travel, with 5 pixels kept free at either end. At
        // width 60 the travel is 49, 34.3 is cut to 34 and the centre lies at x + 39.
        const int centre = rect.x() + 5 + static_cast<int>(0.7 * (rect.width() - 11));
        // Outside the main window the knob keeps its normal size in the large look as well.
        const Pictures knob = mainWindow ? Pictures{A::Knob, A::KnobMask, A::KnobLarge, A::KnobMaskLarge}
                                         : Pictures{A::Knob, A::KnobMask, A::Knob, A::KnobMask};
        DrawMasked(canvas, QPoint(centre - 5, rect.y() + rect.height() / 2 - 6), knob);
        break;
    }
    case ArtPlaceKind::Fader: {
        // A sample curve: the preamp a little down, the bands a gentle smile.
        static const double kSample[] = {-0.25, 0.5, 0.35, 0.1, 0, -0.1, -0.1, 0, 0.2, 0.4, 0.5};
        const int thumb = canvas.large ? 12 : 8;
        // The faders must be numbered 1200 to 1210, the preamp first, to stay inside the table.
        const double level = kSample[place.control - 1200];
        // Level 1 is the top of the travel, -1 the bottom and 0 the middle. With height 100 and an
        // 8-pixel thumb, level 0.5 moves the centre up by 0.5 * 92 / 2 = 23 pixels, to y + 27.
        const int centre =
            rect.y() + rect.height() / 2 - static_cast<int>(level * (rect.height() - thumb) / 2);
        const int width = canvas.large ? 22 : 15;
        DrawMasked(canvas, QPoint(rect.x() + (rect.width() - width) / 2, centre - thumb / 2),
                   {A::Fader, A::FaderMask, A::FaderLarge, A::FaderMaskLarge});
        break;
    }
    case ArtPlaceKind::DialLabel:
        DrawDialLabel(canvas, place, rect);
        break;
    case ArtPlaceKind::Combo:
        DrawCombo(canvas, rect,
                  canvas.window == SkinWindow::EqualizerPanel ? QStringLiteral("Music")
                                                              : QStringLiteral("WQXR 96.3"));
        break;
    case ArtPlaceKind::List:
        DrawList(canvas, rect);
        break;
    case ArtPlaceKind::Caption:
        DrawCaption(canvas, place, rect);
        break;
    }
}

} // namespace

QImage ComposeWindow(SkinWindow window, int scheme, ArtLook look, const SkinPalette& palette)
{
    const bool large = look == ArtLook::Large;
    const QImage background = Picture(GetBackgroundNumber(window, scheme), palette);
    // Fractions are cut off: a background 301 pixels wide becomes 451 and not 451.5.
    const QSize size = large ? QSize(static_cast<int>(background.width() * kLargeScaleX),
                                     static_cast<int>(background.height() * kLargeScaleY))
                             : background.size();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is blended onto it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(QRect(QPoint(0, 0), size), background);
    const Canvas canvas{painter, window, scheme, palette, large};
    const std::span<const ArtPlace> places = GetArtLayout(window);
    // Dial and list first, then what stands on them.
    for (int pass = 0; pass < 2; ++pass) {
        for (const ArtPlace& place : places) {
            const bool ground = place.kind == ArtPlaceKind::DialScale || place.kind == ArtPlaceKind::List ||
                                place.kind == ArtPlaceKind::DialLabel;
            // True for ground places in the first pass and for the others in the second, so each
            // place is drawn exactly once. Within a pass the layout's order decides what lies on
            // top.
            if ((pass == 0) == ground) {
                // Both looks share one layout; only the units that turn it into pixels differ.
                DrawPlace(canvas, place, ToPixels(place, large ? kLargeUnits : kNormalUnits));
            }
        }
    }
    // Painting has to end before the image leaves the function, since the painter still refers to
    // it.
    painter.end();
    return image;
}

} // namespace korvo::skinart
