/*
 * Keeps the state of the play, pause and stop buttons as plain data, touching neither widgets nor
 * playback. ReactToNotification changes the buttons passed in and returns what the caller still
 * has to do, while ShowPlaying sets the latch that later shields a playing file from a starting
 * recording.
 */
#include "ui/panels/RecordedDrawerButtons.h"

#include "notify/Notification.h"

namespace korvo {

RecordedDrawerReaction ReactToNotification(std::uint16_t code, RecordedDrawerButtons& buttons)
{
    RecordedDrawerReaction reaction;
    switch (code) {
    case NotifyCode::EventStarting:
    case NotifyCode::RecordingStarting:
    case NotifyCode::RecordingStarted:
        // A recording takes the audio: nothing may be played until it ends,
        // but a file already playing goes on.
        if (!buttons.playLatched) {
            // The default state has all five flags off, so Play stays disabled until a later code
            // enables it.
            buttons = RecordedDrawerButtons{};
            reaction.forgetPlaying = true;
        }
        break;
    case NotifyCode::EventEnded:
    case NotifyCode::EventCutShort:
    case NotifyCode::EventFailed:
    case NotifyCode::RecordingReserved:
    case NotifyCode::RecordingStopped:
        buttons.playEnabled = true;
        break;
    case NotifyCode::RecordedAdded:
    case NotifyCode::RecordedRemoved:
        reaction.refill = true;
        break;
    case NotifyCode::PlaybackStopped:
        // Reverses ShowPlaying and also drops the pause latch, since playback can stop while
        // paused.
        buttons.stopEnabled = false;
        buttons.pauseLatched = false;
        buttons.pauseEnabled = false;
        buttons.playEnabled = true;
        buttons.playLatched = false;
        reaction.forgetPlaying = true;
        break;
    case NotifyCode::AudioPaused:
        // pauseEnabled is left alone, so the button that paused can also resume.
        buttons.pauseLatched = true;
        break;
    case NotifyCode::AudioResumed:
        buttons.pauseLatched = false;
        break;
    default:
        break;
    }
    return reaction;
}

void ShowPlaying(RecordedDrawerButtons& buttons)
{
    buttons.playLatched = true;
    buttons.playEnabled = false;
    buttons.stopEnabled = true;
    buttons.pauseEnabled = true;
}

} // namespace korvo
