/*
 * Decides from the focused widget's Qt class whether a key stays with that widget or is left to
 * the window's shortcuts.
 */
#include "ui/skin/ControlKeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QComboBox>

namespace korvo {
namespace {

bool IsMoveKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

bool IsPressKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

bool FocusedControlKeepsKey(const QWidget* focus, int key, bool modified)
{
    if (!focus || modified)
        return false;
    // qobject_cast also matches derived classes, so a CBmpButton is covered here.
    if (qobject_cast<const QAbstractButton*>(focus))
        return IsPressKey(key);
    if (qobject_cast<const QAbstractSlider*>(focus) || qobject_cast<const QAbstractItemView*>(focus))
        return IsMoveKey(key);
    // A combo box claims just these three keys; Return, Left, Right and the paging keys stay
    // available as shortcuts.
    if (qobject_cast<const QComboBox*>(focus))
        return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Space;
    return false;
}

} // namespace korvo
