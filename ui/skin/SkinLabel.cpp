#include "ui/skin/SkinLabel.h"

#include "ui/skin/SkinAccessible.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QPainter>

namespace korvo {
namespace {

// A rounded face missing from the system becomes the bold weight of its
// family ("Arial Rounded MT Bold" → bold "Arial").
QFont FontForFace(const QFont& base, const QString& name)
{
    QFont font = base;
    font.setFamilies({name});
    static const QString roundedBold = QStringLiteral(" Rounded MT Bold");
    if (name.endsWith(roundedBold) && !QFontDatabase::hasFamily(name)) {
        font.setFamilies({name.chopped(roundedBold.size())});
        font.setBold(true);
    } else {
        // The base is the label's current font, so bold left by an earlier fallback has to be
        // cleared.
        font.setBold(false);
    }
    return font;
}

} // namespace

CSkinLabel::CSkinLabel(QWidget* parent) : CSkinLabel(QString(), parent) {}

CSkinLabel::CSkinLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(false);
    InstallSkinAccessibility();
}

CSkinLabel& CSkinLabel::SetLiveRegion(bool live)
{
    live_ = live;
    return *this;
}

void CSkinLabel::SetLiveText(const QString& text)
{
    if (text == this->text())
        return;
    setText(text);
    if (!live_ || !QAccessible::isActive())
        return;
    // A live region's name is its text: the change is a new name.
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

CSkinLabel& CSkinLabel::SetTextColor(Colorref color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ColorFromColorref(color));
    setPalette(palette);
    repaint();
    return *this;
}

CSkinLabel& CSkinLabel::SetBkColor(Colorref color)
{
    bkColor_ = ColorFromColorref(color);
    // A separate flag is needed because colour 0 is a valid black.
    hasBkColor_ = true;
    update();
    return *this;
}

CSkinLabel& CSkinLabel::SetFontName(const QString& name)
{
    fontName_ = name;
    ApplyFont();
    return *this;
}

CSkinLabel& CSkinLabel::SetFontSize(int size)
{
    fontPixelSize_ = size;
    ApplyFont();
    return *this;
}

CSkinLabel& CSkinLabel::SetTransparent(int transparent)
{
    transparent_ = transparent != 0;
    update();
    return *this;
}

CSkinLabel& CSkinLabel::SetPlate(Colorref color)
{
    plate_ = ColorFromColorref(color);
    hasPlate_ = true;
    // The letters keep clear of the plate's edge, also where they fill the box.
    setContentsMargins(2, 0, 2, 0);
    update();
    return *this;
}

void CSkinLabel::ApplyFont()
{
    // An empty name or a size of 0 or less keeps that part of the font the label already has.
    QFont font = fontName_.isEmpty() ? this->font() : FontForFace(this->font(), fontName_);
    if (fontPixelSize_ > 0)
        font.setPixelSize(fontPixelSize_);
    setFont(font);
    repaint();
}

void CSkinLabel::paintEvent(QPaintEvent* event)
{
    if (hasBkColor_ && !transparent_) {
        QPainter painter(this);
        painter.fillRect(rect(), bkColor_);
    } else if (hasPlate_ && !text().isEmpty()) {
        QPainter painter(this);
        PaintPlate(painter);
    }
    QLabel::paintEvent(event);
}

void CSkinLabel::PaintPlate(QPainter& painter)
{
    // A pixel more than the line above and below it where the box has room,
    // in whole pixels, so a descender (the "q" of a title) that reaches the
    // box's last row still ends on the plate, not on its blended edge.
    const QRect textBox = fontMetrics().boundingRect(contentsRect(), static_cast<int>(alignment()), text());
    const QRectF plate = QRectF(textBox.adjusted(-2, -1, 2, 1).intersected(rect()));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(plate_);
    painter.drawRoundedRect(plate, 2.0, 2.0);
}

} // namespace korvo
