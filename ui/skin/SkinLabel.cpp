/*
 * Keeps a label's face, pixel height and background as separate settings on top of QLabel. The two
 * font setters store their value and leave ApplyFont to build the font from both, so they can be
 * called in either order. The text colour travels in the palette, which QLabel reads when it
 * draws.
 */
#include "ui/skin/SkinLabel.h"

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
    // The colour is kept while transparent, so SetTransparent(0) brings the fill back.
    if (hasBkColor_ && !transparent_) {
        QPainter painter(this);
        painter.fillRect(rect(), bkColor_);
    }
    QLabel::paintEvent(event);
}

} // namespace korvo
