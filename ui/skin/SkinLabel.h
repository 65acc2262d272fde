#pragma once

#include "ui/skin/Colorref.h"

#include <QLabel>

namespace korvo {

// A text label with its own colour and font. Without a background colour (or
// when transparent) it paints no background, so the window's picture shows
// through behind the text. Setters return the label so calls chain:
// label.SetFontName("Arial").SetFontSize(10).SetTransparent(1).
// Text sits at the top left unless the owner sets another alignment.
class CSkinLabel : public QLabel {
    Q_OBJECT
public:
    explicit CSkinLabel(QWidget* parent = nullptr);
    explicit CSkinLabel(const QString& text, QWidget* parent = nullptr);

    CSkinLabel& SetTextColor(Colorref color);
    CSkinLabel& SetBkColor(Colorref color);
    // "Arial Rounded MT Bold" falls back to a bold Arial when not installed.
    CSkinLabel& SetFontName(const QString& name);
    // A character height of size pixels.
    CSkinLabel& SetFontSize(int size);
    CSkinLabel& SetTransparent(int transparent);
    // A transparent label's text sits on a small plate of this colour (a
    // caption's nameplate), just larger than the text, with rounded corners;
    // the text keeps two pixels from the box's sides.
    CSkinLabel& SetPlate(Colorref color);

    bool IsTransparent() const { return transparent_; }
    bool HasBkColor() const { return hasBkColor_; }
    // A live region (a status line): screen readers see a status bar and
    // announce each new text.
    CSkinLabel& SetLiveRegion(bool live);
    bool IsLiveRegion() const { return live_; }
    // Sets the text and, in a live region, announces it when it changed.
    void SetLiveText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyFont();
    void PaintPlate(QPainter& painter);

    QString fontName_;
    int fontPixelSize_ = 0;
    QColor bkColor_;
    bool hasBkColor_ = false;
    bool transparent_ = false;
    bool live_ = false;
    QColor plate_;
    bool hasPlate_ = false;
};

} // namespace korvo
