#pragma once

#include "ui/skin/TemplateMetrics.h"

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <array>

namespace korvo {

// The base of the four skinned windows (main window, time-shift panel and
// the two drawers): a frameless window that paints one picture of its colour
// scheme, stretched, as its whole background, places its controls in dialog
// units of its template font, and moves when dragged by the background.
//
// A subclass passes its six background numbers (schemes 0-5), builds its
// controls, and places and skins them in OnInitDialog, which CreateSkinned
// calls once font and scale factors are known:
//
//     Place(&closeButton_, 347, 5, 9, 8);
//     closeButton_.scaleX = scaleX; closeButton_.scaleY = scaleY;
//     closeButton_.SetSkin(198, 197, 0, 0, 199);
class CSkinnedWindow : public QWidget {
    Q_OBJECT
public:
    using Backgrounds = std::array<int, 6>;

    explicit CSkinnedWindow(const Backgrounds& backgrounds, QWidget* parent = nullptr);

    // Chooses the template font and the scale factors from the display's
    // logical pixels per inch and the large-GUI flag, makes the window a
    // frameless top-level window (a tool window owned by owner when one is
    // given), sets the template font, then runs OnInitDialog. The window is
    // not shown. Returns 1.
    int CreateSkinned(QWidget* owner, bool largeGui);

    // Loads the background of the colour scheme (0-5) and repaints at once;
    // any other index, or a picture that does not load, keeps the background
    // there was.
    void ApplyColorScheme(int scheme);

    const QImage& Background() const { return background_; }
    // The background's size times the scale factors (each truncated).
    QSize ScaledBackgroundSize() const;
    // Resizes the window to ScaledBackgroundSize without moving it.
    void SizeToBackground();

    const TemplateMetrics& Metrics() const { return metrics_; }
    bool IsLargeGui() const { return largeGui_; }

    // Dialog units of the template font to pixels of this window.
    QRect DluRect(int x, int y, int width, int height) const;
    void Place(QWidget* control, int x, int y, int width, int height) const;

    // Pixels per inch to use instead of the screen's (tests); 0 reads the
    // screen again.
    void SetDotsPerInch(int dpiX, int dpiY);
    // Whether a press on the background starts a move (the time-shift panel
    // follows the main window instead).
    void SetDraggable(bool draggable) { draggable_ = draggable; }

    // Multipliers of the window's size, set by CreateSkinned; owners copy
    // them into buttons that should grow with the window.
    float scaleX = 1.0f;
    float scaleY = 1.0f;

protected:
    // Places and skins the controls; runs once, from CreateSkinned.
    virtual void OnInitDialog() {}
    // Runs after every move of the window, whoever moved it (a drag, the
    // window manager, the program), so the main window can re-dock the
    // time-shift panel.
    virtual void OnWindowMoved() {}

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QPoint CurrentDotsPerInch() const;

    Backgrounds backgrounds_;
    QImage background_;
    TemplateMetrics metrics_;
    bool largeGui_ = false;
    QPoint injectedDpi_;
    bool draggable_ = true;
    bool dragging_ = false;
    QPoint dragStartCursor_;
    QPoint dragStartWindow_;
};

} // namespace korvo
