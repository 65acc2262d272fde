/*
 * Stateless functions turn engine percentages, slider steps, mode flags and notification codes
 * into values for the panel to apply; nothing here touches a widget or the engine. Jumps use the
 * same step-to-percent conversion as an ordinary slider position. The tooltip and the spoken text
 * follow one path: repair the percentage, fall back to a bare percentage when there is no span,
 * then word either a place in the file or the delay behind live.
 */
#include "ui/panels/TimeShiftPanelRules.h"

#include "notify/Notification.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace korvo::TimeShiftPanelRules {

int SliderPositionFor(double percent)
{
    // The cast truncates, so adding one half first rounds a non-negative value to the nearest
    // step: 49.96 gives 500.1, hence 500.
    return static_cast<int>(percent * 10.0 + 0.5);
}

double PercentFor(int sliderPosition)
{
    return sliderPosition / 10.0;
}

double RewindPercent(int sliderPosition)
{
    // Step 10 minus 20 is -10, which goes out as -1.0 percent.
    return PercentFor(sliderPosition - kJumpSteps);
}

double FastForwardPercent(int sliderPosition)
{
    return PercentFor(sliderPosition + kJumpSteps);
}

bool ControlsEnabled(bool timeShiftOn, bool connected, bool playbackOpen)
{
    return (timeShiftOn && connected) || playbackOpen;
}

PauseReaction ReactTo(int code, bool playingOtherFile, bool playbackOpen)
{
    switch (code) {
    case NotifyCode::PlaybackStarted:
    case NotifyCode::AudioResumed:
        return {false, false};
    case NotifyCode::PlaybackStopped:
        return {false, true};
    case NotifyCode::RecordingStarted:
        // An empty reaction leaves the latch as it is, whereas false actively releases it. Neither
        // one enables a grey button.
        return playingOtherFile ? PauseReaction{} : PauseReaction{false, false};
    case NotifyCode::RecordingReserved:
    case NotifyCode::RecordingStopped:
        return playbackOpen ? PauseReaction{} : PauseReaction{false, true};
    case NotifyCode::AudioPaused:
        return {true, false};
    default:
        return {};
    }
}

std::string MinutesSeconds(long long seconds)
{
    seconds = std::max(0LL, seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

std::string PositionTip(double percent, bool playingFile, double spanSeconds)
{
    if (!std::isfinite(percent))
        percent = playingFile ? 0.0 : 100.0;
    percent = std::clamp(percent, 0.0, 100.0);
    // The negated comparison also sends NaN down the unknown-span path, which a plain "<= 0" would
    // let through.
    if (!(spanSeconds > 0.0)) {
        char text[48];
        std::snprintf(text, sizeof text, "%.1f %%", percent);
        return text;
    }
    if (playingFile) {
        const auto at = std::llround(percent / 100.0 * spanSeconds);
        return MinutesSeconds(at) + " of " + MinutesSeconds(std::llround(spanSeconds));
    }
    // With a 600-second span, 95 percent is 30 seconds behind; 99.95 percent is 0.3 seconds, which
    // rounds to 0 and reads as live.
    const auto behind = std::llround((100.0 - percent) / 100.0 * spanSeconds);
    return behind == 0 ? std::string("Live") : MinutesSeconds(behind) + " behind live";
}

namespace {

std::string Count(long long n, const char* unit)
{
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

// "12 minutes", "1 minute 5 seconds", "40 seconds", "0 seconds".
std::string SpokenDuration(long long seconds)
{
    seconds = std::max(0LL, seconds);
    const long long minutes = seconds / 60;
    const long long rest = seconds % 60;
    // Seconds are spoken here even when they are 0, so the text is never empty; below, a zero
    // remainder is dropped and 720 gives "12 minutes".
    if (minutes == 0)
        return Count(rest, "second");
    return rest == 0 ? Count(minutes, "minute") : Count(minutes, "minute") + " " + Count(rest, "second");
}

} // namespace

std::string SpokenPosition(double percent, bool playingFile, double spanSeconds)
{
    if (!std::isfinite(percent))
        percent = playingFile ? 0.0 : 100.0;
    percent = std::clamp(percent, 0.0, 100.0);
    if (!(spanSeconds > 0.0))
        return PositionTip(percent, playingFile, spanSeconds);
    if (playingFile) {
        const auto at = std::llround(percent / 100.0 * spanSeconds);
        return SpokenDuration(at) + " of " + SpokenDuration(std::llround(spanSeconds));
    }
    const auto behind = std::llround((100.0 - percent) / 100.0 * spanSeconds);
    return behind == 0 ? std::string("live") : SpokenDuration(behind) + " behind live";
}

} // namespace korvo::TimeShiftPanelRules
