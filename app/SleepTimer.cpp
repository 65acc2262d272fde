/*
 * Runs the countdown, the wait and the fade as a state machine whose phase changes only in Set,
 * Cancel and Update. The other functions read the phase and the clock and change nothing, so the
 * texts and the fade level can be asked for between updates. MsUntilNextStep tells the caller how
 * long to wait before the next Update, and FadedVolume turns the share from FadeLevel into a
 * volume.
 */
#include "app/SleepTimer.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace korvo {
namespace {

constexpr std::int32_t kSilence = -10000;

// "14:59": the minutes and seconds left, counted up to whole seconds.
std::string TimeLeftText(const CSleepTimer& timer)
{
    // Rounding up shows 1 ms left as 0:01, and 0:00 only when nothing is left. Minutes are not
    // split into hours: 90 minutes read 90:00.
    const std::int64_t seconds = (timer.MsLeft() + 999) / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

} // namespace

void CSleepTimer::Set(int minutes)
{
    if (minutes <= 0) {
        Cancel();
        return;
    }
    minutes_ = minutes;
    // Widened before the multiplication, so a large count of minutes cannot overflow an int.
    endMs_ = clock_.nowMs() + std::int64_t{minutes} * 60000;
    phase_ = SleepPhase::Counting;
}

void CSleepTimer::Cancel()
{
    phase_ = SleepPhase::Off;
    minutes_ = 0;
}

SleepPhase CSleepTimer::Update(bool busy)
{
    const std::int64_t now = clock_.nowMs();
    switch (phase_) {
    case SleepPhase::Off:
    case SleepPhase::Done:
        break;
    case SleepPhase::Counting:
        if (now < endMs_)
            break;
        phase_ = SleepPhase::Waiting;
        // An idle radio passes through Waiting to Fading within this one call.
        [[fallthrough]];
    case SleepPhase::Waiting:
        if (!busy) {
            phase_ = SleepPhase::Fading;
            // Set on each entry, so a fade that was interrupted starts over at full length.
            fadeStartMs_ = now;
        }
        break;
    case SleepPhase::Fading:
        // Something began to record during the fade: the volume comes back
        // (FadeLevel is 1 again) and the timer waits for it to end.
        if (busy)
            phase_ = SleepPhase::Waiting;
        else if (now - fadeStartMs_ >= kFadeMs)
            phase_ = SleepPhase::Done;
        break;
    }
    return phase_;
}

std::int64_t CSleepTimer::MsLeft() const
{
    if (phase_ != SleepPhase::Counting)
        return 0;
    return std::max<std::int64_t>(0, endMs_ - clock_.nowMs());
}

double CSleepTimer::FadeLevel() const
{
    if (phase_ == SleepPhase::Done)
        return 0.0;
    if (phase_ != SleepPhase::Fading)
        return 1.0;
    const double done = static_cast<double>(clock_.nowMs() - fadeStartMs_) / static_cast<double>(kFadeMs);
    // The clamp covers an Update that comes late: 2500 ms into the fade gives 0.75, 12000 ms gives
    // 0.
    return std::clamp(1.0 - done, 0.0, 1.0);
}

std::int64_t CSleepTimer::MsUntilNextStep() const
{
    switch (phase_) {
    case SleepPhase::Counting: {
        // At each whole second left, so the shown countdown never stands
        // still for two seconds; at the end itself at the latest.
        const std::int64_t left = MsLeft();
        const std::int64_t toSecond = left % 1000;
        // 14500 ms left gives 500 and 14000 gives 1000. The lower bound of 1 covers a countdown
        // that has run out before Update saw it.
        return std::max<std::int64_t>(1, toSecond ? toSecond : std::min<std::int64_t>(left, 1000));
    }
    case SleepPhase::Waiting:
        return kWaitCheckMs;
    case SleepPhase::Fading:
        return kFadeStepMs;
    case SleepPhase::Off:
    case SleepPhase::Done:
        break;
    }
    return -1;
}

std::int32_t FadedVolume(std::int32_t volume, double level)
{
    if (level <= 0.0)
        return kSilence;
    if (level >= 1.0)
        return volume;
    // Loudness in amplitude: hundredths of a decibel are 2000 per factor 10.
    const double faded = volume + 2000.0 * std::log10(level);
    // Half the amplitude takes off 602, so -1000 becomes -1602. Level 0 has returned above, as its
    // logarithm is not finite.
    return static_cast<std::int32_t>(std::max<double>(kSilence, std::lround(faded)));
}

std::string SleepTimerNote(const CSleepTimer& timer)
{
    switch (timer.Phase()) {
    case SleepPhase::Counting:
        return "Sleep in " + TimeLeftText(timer);
    case SleepPhase::Waiting:
        return "Sleep after the recording";
    case SleepPhase::Fading:
    case SleepPhase::Done:
        return "Sleep: fading out";
    case SleepPhase::Off:
        break;
    }
    return {};
}

std::string SleepCancelText(const CSleepTimer& timer)
{
    if (timer.Phase() == SleepPhase::Counting)
        return "Cancel Sleep Timer (" + TimeLeftText(timer) + " left)";
    return "Cancel Sleep Timer";
}

std::string SleepChoiceText(int minutes)
{
    return minutes <= 0 ? "Off" : std::to_string(minutes) + " minutes";
}

} // namespace korvo
