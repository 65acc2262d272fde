#pragma once

#include "notify/Attachment.h"
#include "notify/Observer.h"

#include <functional>
#include <string>

namespace korvo {

class CRadioController;
class CScheduler;
class MediaPlayerHost;

// What the desktop's media-player interface shows of the program at one
// moment.
struct MediaPlayerProperties {
    std::string playbackStatus; // "Playing", "Paused" or "Stopped"
    std::string title;          // the station or the played recording; empty when stopped
    std::string trackId;        // a D-Bus object path naming what plays
    double volume = 0.0;        // the volume slider's position, 1.0 at its top (and above it)
    bool canPlay = false;
    bool canPause = false;
    bool canGoNext = false;
    bool canGoPrevious = false;

    bool operator==(const MediaPlayerProperties&) const = default;
};

// The decisions behind the desktop's media-player controls, apart from
// D-Bus: what the player's status, title and abilities are, read from the
// controller and the main window, and what its commands do. It follows the
// controller and the scheduler and reports each change of its properties.
class CMediaPlayerModel final : public CObserver {
public:
    static constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

    CMediaPlayerModel(CRadioController& controller, CScheduler& scheduler, MediaPlayerHost& host);

    // The properties as they are now.
    MediaPlayerProperties Current();
    // Recomputes the properties and calls `onChanged` when they differ from
    // the ones reported last.
    void Refresh();
    std::function<void(const MediaPlayerProperties& before, const MediaPlayerProperties& now)> onChanged;
    // How a notification asks for a refresh. Unset, it refreshes at once; the
    // program defers it until every observer has heard the notification, so
    // the main window's own state has followed too.
    std::function<void()> requestRefresh;

    // Commands. Each does nothing when the program cannot do it now.
    void Play();
    void Pause();
    void PlayPause();
    void Next();
    void Previous();
    // Sets the volume as the volume slider at `level` x its top would: 1.0
    // (and anything above) is the slider's top, 0 and below silence.
    void SetVolume(double level);
    void Raise();
    void Quit();

    void Update(CNotification* notification) override;

private:
    bool Pausable();
    void SetPaused(bool paused);

    CRadioController& controller_;
    MediaPlayerHost& host_;
    bool paused_ = false;
    MediaPlayerProperties reported_;

    CAttachment controllerAttachment_;
    CAttachment schedulerAttachment_;
};

// The pure rules the model applies.
namespace MediaPlayerRules {
// "Playing" while the radio is heard or a recording plays, "Paused" while
// either is paused, "Stopped" while the radio is closed and nothing plays.
const char* PlaybackStatus(bool radioOpen, bool playbackOpen, bool paused);
// The station label without the empty brackets of a station that is no
// preset: "Jazz (101.1 FM)", "101.1 FM".
std::string StationTitle(const std::string& stationLabel);
// The volume slider's position as the interface's level (0-1.0; the keys'
// positions above the slider's top read as 1.0), and back (0-50).
double LevelOf(int sliderPosition);
int SliderPositionOf(double level);
} // namespace MediaPlayerRules

} // namespace korvo
