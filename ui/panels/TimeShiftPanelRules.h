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

// The slider's tooltip: how far behind live the listener is, or where in
// the file the playback is, in minutes and seconds. `spanSeconds` is the
// length of the buffer or of the file; unknown (0 or less) gives the
// percentage instead.
std::string PositionTip(double percent, bool playingFile, double spanSeconds);

// The same position in words for a screen reader: "12 minutes behind live",
// "1 minute 5 seconds behind live", "live", "50 seconds of 3 minutes 20
// seconds"; the percentage when the span is unknown.
std::string SpokenPosition(double percent, bool playingFile, double spanSeconds);
// Whole seconds as "m:ss".
std::string MinutesSeconds(long long seconds);

} // namespace TimeShiftPanelRules
} // namespace korvo
