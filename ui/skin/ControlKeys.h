#pragma once

class QWidget;

namespace korvo {

// Whether the control holding the keyboard focus uses `key` itself, before a
// window's shortcut keys see it: Space and Return press a focused button,
// the arrows, Page Up/Down, Home and End move a focused slider or list.
// Keys with Ctrl, Alt or Meta held are never the control's.
bool FocusedControlKeepsKey(const QWidget* focus, int key, bool modified);

} // namespace korvo
