#pragma once

#include <optional>
#include <string>

namespace korvo {

// The time-shift panel's decisions, apart from its widgets: how the slider
// maps to the engine's position, what the buttons hand the engine, what each
// notification does to the pause button and when the controls may be used.
namespace TimeShiftPanelRules {

// The slider runs 0-1000; one step is 0.1 % of the buffered span.
inline constexpr int kSliderMaximum = 1000;
// Rewind and fast forward move 2 % (20 slider steps).
inline constexpr int kJumpSteps = 20;

// The slider position for an engine position, rounded half up.
int SliderPositionFor(double percent);
// The engine position a slider position stands for.
double PercentFor(int sliderPosition);
// What rewind and fast forward hand the engine, from the slider's position.
// Not limited: near the ends the engine gets values below 0 or above 100.
double RewindPercent(int sliderPosition);
double FastForwardPercent(int sliderPosition);
inline constexpr double kStartPercent = 0.0;
inline constexpr double kLivePercent = 100.0;

// The six controls work while the time-shift buffer runs on a connected
// receiver, or while a recorded file is open for playing.
bool ControlsEnabled(bool timeShiftOn, bool connected, bool playbackOpen);

// What a notification of the controller does to the pause button.
struct PauseReaction {
    std::optional<bool> latch; // the pause button's new latch, if it changes
    bool disablePause = false; // the pause button goes grey (until re-enabled)
};
PauseReaction ReactTo(int code, bool playingOtherFile, bool playbackOpen);

// The slider's scroll codes, in the order the skinned slider reports them.
enum class ScrollCode {
    LineUp = 0,
    LineDown = 1,
    PageUp = 2,
    PageDown = 3,
    ThumbPosition = 4,
    ThumbTrack = 5,
    Top = 6,
    Bottom = 7,
    EndTrack = 8
};

// True for the codes that end a move (arrows, the release of a dragged thumb
// or of a paging click): the panel seeks then. Every other code only says
// that the user holds the slider.
bool CommitsPosition(ScrollCode code);
// Whether a scroll report seeks, given the report before it: every ending
// does, except the button's release right after the thumb was let go, which
// would only seek to the same place again.
bool SeeksAt(ScrollCode code, ScrollCode previous);

// The slider's tooltip: how far behind live the listener is, or where in
// the file the playback is, in minutes and seconds. `spanSeconds` is the
// length of the buffer or of the file; unknown (0 or less) gives the
// percentage instead.
std::string PositionTip(double percent, bool playingFile, double spanSeconds);
// Whole seconds as "m:ss".
std::string MinutesSeconds(long long seconds);

} // namespace TimeShiftPanelRules
} // namespace korvo
