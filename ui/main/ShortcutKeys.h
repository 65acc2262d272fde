#pragma once

namespace korvo {

// What a key does in the main window (and in the time-shift panel, which
// hands its keys over).
enum class ShortcutAction {
    None,            // not a shortcut: the key goes on to the focused control
    CloseToTray,     // Esc
    ToggleMute,      // Space
    VolumeUp,        // Up
    VolumeDown,      // Down
    SeekUp,          // Ctrl+Right
    SeekDown,        // Ctrl+Left
    NextPreset,      // Right
    PreviousPreset,  // Left
    TimeShiftPause,  // F9
    SaveHeard,       // F8: save the last minutes of the time-shift buffer
    ToggleEqualizer, // F7: the equaliser panel, as its button does
};

// The shortcut table over Qt key codes. The Ctrl key is followed by one
// process-wide flag, set by its press and cleared by its release (both are
// swallowed), rather than by the event's modifiers, so the time-shift panel
// and the main window agree on it.
class CShortcutKeys {
public:
    // Handles a key press or release before any control sees it; true when
    // it is swallowed. A press of any key but Ctrl is passed to `handle`
    // with the Ctrl flag; its answer decides whether the press is swallowed.
    template <typename Handler> static bool Filter(int key, bool press, Handler&& handle)
    {
        if (IsCtrlKey(key)) {
            SetCtrl(press);
            return true;
        }
        if (press)
            return handle(key, Ctrl());
        return IsTableKey(key);
    }

    static ShortcutAction ActionFor(int key, bool ctrl);
    // Keys of the table, whose releases are swallowed too.
    static bool IsTableKey(int key);
    static bool IsCtrlKey(int key);

    static bool Ctrl();
    static void SetCtrl(bool down);

    // The preset list's entries: 0 "New Preset", 1 "Remove Preset", then the
    // presets. The entry Right and Left step to; -1 when there are no
    // presets. Stepping never lands on the two command entries.
    static int NextPresetEntry(int current, int count);
    static int PreviousPresetEntry(int current, int count);
};

} // namespace korvo
