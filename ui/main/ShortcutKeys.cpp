/*
 * Maps key codes to main-window actions and steps through the preset list with wrap-around,
 * touching no widget itself. The Ctrl state is one flag for the whole process; ActionFor doesn't
 * read it, so callers pass Ctrl in.
 */
#include "ui/main/ShortcutKeys.h"

#include <Qt>

namespace korvo {
namespace {

// Stepping never lands on entries 0 and 1, so a list of two or fewer yields -1.
constexpr int kFirstPresetEntry = 2;
bool ctrlDown = false;

} // namespace

ShortcutAction CShortcutKeys::ActionFor(int key, bool ctrl)
{
    switch (key) {
    case Qt::Key_Escape:
        return ShortcutAction::CloseToTray;
    case Qt::Key_Space:
        return ShortcutAction::ToggleMute;
    case Qt::Key_Up:
        return ShortcutAction::VolumeUp;
    case Qt::Key_Down:
        return ShortcutAction::VolumeDown;
    case Qt::Key_Right:
        return ctrl ? ShortcutAction::SeekUp : ShortcutAction::NextPreset;
    case Qt::Key_Left:
        return ctrl ? ShortcutAction::SeekDown : ShortcutAction::PreviousPreset;
    case Qt::Key_F9:
        return ShortcutAction::TimeShiftPause;
    case Qt::Key_F8:
        return ShortcutAction::SaveHeard;
    case Qt::Key_F7:
        return ShortcutAction::ToggleEqualizer;
    default:
        return ShortcutAction::None;
    }
}

bool CShortcutKeys::IsTableKey(int key)
{
    // Asking without Ctrl is enough: Ctrl changes which action Left and Right give, not whether a
    // key has one.
    return ActionFor(key, false) != ShortcutAction::None;
}

bool CShortcutKeys::IsCtrlKey(int key)
{
    return key == Qt::Key_Control;
}

bool CShortcutKeys::Ctrl()
{
    return ctrlDown;
}

void CShortcutKeys::SetCtrl(bool down)
{
    ctrlDown = down;
}

int CShortcutKeys::NextPresetEntry(int current, int count)
{
    if (count <= kFirstPresetEntry)
        return -1;
    const int next = current + 1;
    // With count 5, current 4 wraps to 2, and -1 (no selection) also gives 2.
    return next < kFirstPresetEntry || next >= count ? kFirstPresetEntry : next;
}

int CShortcutKeys::PreviousPresetEntry(int current, int count)
{
    if (count <= kFirstPresetEntry)
        return -1;
    const int previous = current - 1;
    // With count 5, current 2 wraps to 4; so does -1 or a stale index past the end.
    return previous < kFirstPresetEntry || previous >= count ? count - 1 : previous;
}

} // namespace korvo
