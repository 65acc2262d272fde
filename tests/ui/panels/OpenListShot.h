#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace korvo::test {

// A picture of `window` with `combo`'s list open: the list's window is
// painted over the window's picture where it opened, so no screen grab is
// needed (any platform plug-in). The list is closed again afterwards.
inline QImage GrabWithOpenList(QWidget& window, QComboBox& combo)
{
    combo.showPopup();
    QCoreApplication::processEvents();
    QWidget* popup = combo.view()->window();
    const QPoint at = popup->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0));
    const QRect area = QRect(QPoint(0, 0), window.size()).united(QRect(at, popup->size()));
    QImage picture(area.size(), QImage::Format_RGB32);
    picture.fill(window.palette().window().color());
    {
        QPainter painter(&picture);
        painter.drawPixmap(-area.topLeft(), window.grab());
        painter.drawPixmap(at - area.topLeft(), popup->grab());
    }
    combo.hidePopup();
    return picture;
}

} // namespace korvo::test
