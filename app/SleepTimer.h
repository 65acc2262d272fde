#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace korvo {

class Clock;

// Where the sleep timer stands.
enum class SleepPhase {
    Off,      // not set
    Counting, // counting down to the fade
    Waiting,  // the time is up, but a recording or scheduled event runs
    Fading,   // the volume goes down over kFadeMs
    Done,     // the fade is over: the radio closes now
};

// The rules of the sleep timer, on the clock alone: a countdown of the
// chosen minutes, then a fade of the listening volume over ten seconds, then
// the end, when the radio closes. A recording or scheduled event is never
// cut: when the time is up while one runs (or one starts during the fade)
// the timer waits until it has ended and fades then. The owner calls Update
// at the moments MsUntilNextStep names, saying whether something records.
class CSleepTimer {
public:
    // The lengths offered, in minutes; 0 is "Off".
    static constexpr std::array<int, 6> kChoices{0, 15, 30, 45, 60, 90};
    static constexpr std::int64_t kFadeMs = 10000;
    // The fade moves the volume this often: small steps are not heard.
    static constexpr std::int64_t kFadeStepMs = 250;
    static constexpr std::int64_t kWaitCheckMs = 1000;

    explicit CSleepTimer(const Clock& clock) : clock_(clock) {}

    // Starts the countdown of `minutes` from now (again when it ran);
    // 0 or less cancels.
    void Set(int minutes);
    void Cancel();

    // Moves on to now; `busy`: a recording or scheduled event runs. Gives
    // the phase reached.
    SleepPhase Update(bool busy);

    SleepPhase Phase() const { return phase_; }
    bool IsSet() const { return phase_ != SleepPhase::Off; }
    // The length chosen last; 0 when off.
    int Minutes() const { return IsSet() ? minutes_ : 0; }
    // Until the fade begins (0 once the time is up).
    std::int64_t MsLeft() const;
    // The share of the listening volume's loudness to play now: 1 until the
    // fade, falling evenly to 0 at its end.
    double FadeLevel() const;
    // When Update should be called next; -1 when never (off or done).
    std::int64_t MsUntilNextStep() const;

private:
    const Clock& clock_;
    SleepPhase phase_ = SleepPhase::Off;
    int minutes_ = 0;
    std::int64_t endMs_ = 0;       // the countdown's end
    std::int64_t fadeStartMs_ = 0; // when the fade began
};

// The volume (hundredths of a decibel, -10000 silence) that plays `level`
// (0-1) of the loudness of `volume`.
std::int32_t FadedVolume(std::int32_t volume, double level);

// What the status line and the tray tip add while the timer is set: "Sleep
// in 14:59", "Sleep after the recording" (it waits for a recording or event
// to end), "Sleep: fading out"; empty when off.
std::string SleepTimerNote(const CSleepTimer& timer);

// The menu entry that cancels the timer: "Cancel Sleep Timer (14:59
// left)" while it counts down, else "Cancel Sleep Timer".
std::string SleepCancelText(const CSleepTimer& timer);

// The menu entry of a length: "Off", "15 minutes", ...
std::string SleepChoiceText(int minutes);

} // namespace korvo
