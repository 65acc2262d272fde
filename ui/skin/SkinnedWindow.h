#pragma once

#include "ui/skin/ArtTable.h"
#include "ui/skin/SkinScale.h"
#include "ui/skin/TemplateMetrics.h"

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <array>
#include <vector>

namespace korvo {

// The base of the four skinned windows (main window, time-shift panel and
// the two drawers): a frameless window that paints one picture of its colour
// scheme, stretched, as its whole background, places its controls in dialog
// units of its template font, and moves when dragged by the background.
//
// A subclass passes its six background numbers (schemes 0-5), builds its
// controls, and places and skins them in OnInitDialog, which CreateSkinned
// calls once font and scale are known:
//
//     Place(&closeButton_, 347, 5, 9, 8);
//     GrowWithWindow(closeButton_);
//     closeButton_.SetSkin(Art::Close, Art::ClosePressed, Art::None, Art::None, Art::CloseMask);
//
// The window owns the one scale; a control that grows with the window takes
// it from here, whenever it is set, so no order of calls can leave a control
// at the wrong size.
class CSkinnedWindow : public QWidget {
    Q_OBJECT
public:
    using Backgrounds = std::array<int, 6>;

    explicit CSkinnedWindow(const Backgrounds& backgrounds, QWidget* parent = nullptr);
    // The backgrounds the art table gives the window.
    explicit CSkinnedWindow(SkinWindow window, QWidget* parent = nullptr)
        : CSkinnedWindow(GetBackgroundNumbers(window), parent)
    {
    }

    // Chooses the template font and the scale factors from the display's
    // logical pixels per inch and the large-GUI flag, makes the window a
    // frameless top-level window (a tool window owned by owner when one is
    // given), sets the template font, then runs OnInitDialog. The window is
    // not shown. Returns 1.
    //
    // Where the desktop does not let the program place windows, an owned
    // window is made part of its owner's surface instead: a child placed
    // relative to the owner's face, which the owner grows to hold while it
    // is shown (see AttachedSurface).
    int CreateSkinned(QWidget* owner, bool largeGui);
    // Whether CreateSkinned made this window part of its owner's surface.
    bool IsAttached() const { return attached_; }

    // Loads the background of the colour scheme (0-5) and repaints at once;
    // any other index, or a picture that does not load, keeps the background
    // there was.
    void ApplyColorScheme(int scheme);

    const QImage& Background() const { return background_; }
    // The background's size times the scale factors (each truncated).
    QSize ScaledBackgroundSize() const;
    // Resizes the window to ScaledBackgroundSize without moving it.
    void SizeToBackground();
    // Where the background is drawn: the whole window, or the top left of a
    // window that holds attached windows beside or under it.
    QRect FaceRect() const;
    // Sizes a window that holds attached windows to its face and each shown
    // attached window, so their pixels are part of its surface; the corners
    // none of them covers stay transparent and let clicks through. Runs by
    // itself whenever an attached window is shown, hidden, moved or resized.
    void FitAttachedWindows();

    const TemplateMetrics& Metrics() const { return metrics_; }
    // The multipliers of the window's size, set by CreateSkinned.
    const SkinScale& Scale() const { return scale_; }
    // From now on the control's size is its art's size times the window's
    // scale, now and whenever CreateSkinned sets the scale again. Controls
    // not named here keep the size of their art.
    void GrowWithWindow(SkinScaled& control);
    bool IsLargeGui() const { return largeGui_; }

    // Dialog units of the template font to pixels of this window.
    QRect DluRect(int x, int y, int width, int height) const;
    void Place(QWidget* control, int x, int y, int width, int height) const;

    // Pixels per inch to use instead of the screen's (tests); 0 reads the
    // screen again.
    void SetDotsPerInch(int dpiX, int dpiY);
    // Whether a press on the background starts a move (the time-shift panel
    // follows the main window instead). A window attached to its owner's
    // surface always moves that surface.
    void SetDraggable(bool draggable) { draggable_ = draggable; }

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AttachTo(CSkinnedWindow& owner);
    void HoldAttached(CSkinnedWindow& part);
    QPoint CurrentDotsPerInch() const;
    const QImage& BackgroundForDevice() const;

    Backgrounds backgrounds_;
    QImage background_;
    QImage sharpBackground_;   // drawn at twice the size, for scaling displays
    QImage sharperBackground_; // three times, for the large look on them
    TemplateMetrics metrics_;
    SkinScale scale_;
    std::vector<SkinScaled*> growing_;
    bool largeGui_ = false;
    QPoint injectedDpi_;
    bool draggable_ = true;
    bool attached_ = false;
    std::vector<CSkinnedWindow*> held_; // attached windows that are part of this surface
    bool dragging_ = false;
    QPoint dragStartCursor_;
    QPoint dragStartWindow_;
};

} // namespace korvo
