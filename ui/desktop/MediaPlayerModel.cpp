/*
 * Builds one snapshot of player properties from the controller, the preferences and the host, and
 * carries player commands back to the controller and the host. Current() computes the snapshot
 * afresh at each call; Refresh() compares it with reported_ and hands both to onChanged when they
 * differ. Notifications of the controller and the scheduler arrive in Update, which first settles
 * paused_ and then refreshes, or leaves the moment to requestRefresh.
 */
#include "ui/desktop/MediaPlayerModel.h"

#include "app/RadioController.h"
#include "notify/Notification.h"
#include "schedule/Scheduler.h"
#include "ui/desktop/MediaPlayerHost.h"
#include "ui/main/VolumeScale.h"
#include "ui/panels/TimeShiftPanelRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace korvo {
namespace MediaPlayerRules {

const char* PlaybackStatus(bool radioOpen, bool playbackOpen, bool paused)
{
    // The pause flag has no say here: with both closed the answer is "Stopped" even if paused is
    // true.
    if (!radioOpen && !playbackOpen)
        return "Stopped";
    return paused ? "Paused" : "Playing";
}

std::string StationTitle(const std::string& stationLabel)
{
    // Words joined by single spaces, none just inside the brackets.
    std::string title;
    for (char c : stationLabel) {
        const bool space = c == ' ';
        if (space && (title.empty() || title.back() == ' ' || title.back() == '('))
            continue;
        if (c == ')' && !title.empty() && title.back() == ' ')
            title.pop_back();
        title += c;
    }
    while (!title.empty() && title.back() == ' ')
        title.pop_back();
    // Only a pair around the whole title goes: " (101.1 FM)" has lost its leading space above and
    // becomes "101.1 FM", while "Jazz (101.1 FM)" begins with J and keeps its brackets.
    if (title.size() >= 2 && title.front() == '(' && title.back() == ')')
        title = title.substr(1, title.size() - 2);
    return title;
}

double LevelOf(int sliderPosition)
{
    const int position = std::clamp(sliderPosition, 0, VolumeScale::kSliderMaximum);
    return static_cast<double>(position) / VolumeScale::kSliderMaximum;
}

int SliderPositionOf(double level)
{
    // With the slider's top at 50, 0.25 gives 12.5 and rounds to 13, which LevelOf reads back as
    // 0.26. The clamp comes before the cast because converting a double outside int's range is
    // undefined.
    const double position = std::round(level * VolumeScale::kSliderMaximum);
    return static_cast<int>(std::clamp(position, 0.0, static_cast<double>(VolumeScale::kSliderMaximum)));
}

} // namespace MediaPlayerRules

namespace {

std::string StationTrackId(int kHz, Band band)
{
    // An element of a D-Bus object path may hold only letters, digits and underscores, so a
    // negative frequency becomes 0 rather than bring in a minus sign.
    return "/org/korvo/Korvo/Station/" + std::to_string(static_cast<int>(band)) + "_" +
           std::to_string(std::max(kHz, 0));
}

std::string RecordingTrackId(std::int64_t start)
{
    // The unsigned cast keeps a minus sign out of the path: a start of -1 is written as
    // 18446744073709551615.
    return "/org/korvo/Korvo/Recording/" + std::to_string(static_cast<std::uint64_t>(start));
}

} // namespace

CMediaPlayerModel::CMediaPlayerModel(CRadioController& controller, CScheduler& scheduler,
                                     MediaPlayerHost& host)
    : controller_(controller), host_(host)
{
    controllerAttachment_.Reset(&controller, this);
    schedulerAttachment_.Reset(&scheduler, this);
    // The starting state is the baseline, so the first Refresh reports only what has changed
    // since. Current() already calls host_ here, so the host must be usable before the model is
    // built.
    reported_ = Current();
}

bool CMediaPlayerModel::Pausable()
{
    return TimeShiftPanelRules::ControlsEnabled(controller_.IsTimeShiftOn(), controller_.IsConnected(),
                                                controller_.IsPlaybackOpen());
}

// More than a read: it also drops a pause that no longer applies, and must do so before the status
// is worked out, or a stale flag would still read "Paused".
MediaPlayerProperties CMediaPlayerModel::Current()
{
    MediaPlayerProperties now;
    const bool radioOpen = controller_.IsConnected();
    const bool playbackOpen = controller_.IsPlaybackOpen();
    const bool pausable = Pausable();
    // A pause ends with what could be paused: a rebuilt graph plays again.
    if (!pausable)
        paused_ = false;
    now.playbackStatus = MediaPlayerRules::PlaybackStatus(radioOpen, playbackOpen, paused_);
    now.trackId = kNoTrack;
    // A recording takes precedence over the station, even while the radio is open.
    if (playbackOpen) {
        const auto record = host_.PlayingRecord();
        now.title = record ? record->name : "Recording";
        now.trackId = RecordingTrackId(record ? record->start : 0);
    } else if (radioOpen) {
        std::string label;
        const int kHz = controller_.GetFrequency();
        const Band band = controller_.GetBand();
        FormatStationLabel(*controller_.GetPreferences(), kHz, band, label);
        now.title = MediaPlayerRules::StationTitle(label);
        now.trackId = StationTrackId(kHz, band);
    }
    // When the controller cannot tell the volume, the last stored one stands in.
    std::int32_t volume = 0;
    if (Failed(controller_.GetVolume(volume)))
        volume = controller_.GetPreferences()->GetLastVol();
    now.volume = MediaPlayerRules::LevelOf(VolumeScale::PositionOf(volume));
    now.canPlay = now.canPause = pausable;
    // One filled slot is enough, and a slot counts as filled when its frequency is not negative.
    bool anyPreset = false;
    for (int slot = 0; slot < CPreferences::kPresetCount && !anyPreset; ++slot)
        anyPreset = controller_.GetPresetFrequency(slot) >= 0;
    now.canGoNext = now.canGoPrevious = anyPreset && host_.PresetsSteppable();
    return now;
}

void CMediaPlayerModel::Refresh()
{
    MediaPlayerProperties now = Current();
    if (now == reported_)
        return;
    // The new state is stored before the callback runs, so a Refresh made from inside onChanged
    // compares with it and does not report the same change again.
    const MediaPlayerProperties before = std::exchange(reported_, now);
    if (onChanged)
        onChanged(before, now);
}

void CMediaPlayerModel::SetPaused(bool paused)
{
    if (paused_ == paused || !Pausable())
        return;
    // The controller announces what the engine took; Update follows it.
    controller_.Pause(paused);
    Refresh();
}

void CMediaPlayerModel::Play()
{
    SetPaused(false);
}

void CMediaPlayerModel::Pause()
{
    SetPaused(true);
}

void CMediaPlayerModel::PlayPause()
{
    SetPaused(!paused_);
}

void CMediaPlayerModel::Next()
{
    // Asks for the present state instead of reported_, which may lag while a refresh is deferred.
    if (Current().canGoNext)
        host_.StepPreset(true);
    Refresh();
}

void CMediaPlayerModel::Previous()
{
    if (Current().canGoPrevious)
        host_.StepPreset(false);
    Refresh();
}

void CMediaPlayerModel::SetVolume(double level)
{
    // A NaN would pass through the clamp in SliderPositionOf and reach the cast to int, so
    // non-finite levels are dropped and the volume stays as it is.
    if (!std::isfinite(level))
        return;
    controller_.SetVolume(VolumeScale::VolumeAt(MediaPlayerRules::SliderPositionOf(level)));
    Refresh();
}

void CMediaPlayerModel::Raise()
{
    host_.Raise();
    Refresh();
}

void CMediaPlayerModel::Quit()
{
    host_.Quit();
}

void CMediaPlayerModel::Update(CNotification* notification)
{
    // The latch, when the reaction carries one, must be applied before the refresh below, which
    // reads paused_. Without one the flag stays as it was.
    const auto reaction = TimeShiftPanelRules::ReactTo(notification->code, controller_.IsPlayingOtherFile(),
                                                       controller_.IsPlaybackOpen());
    if (reaction.latch)
        paused_ = *reaction.latch;
    if (requestRefresh)
        requestRefresh();
    else
        Refresh();
}

} // namespace korvo
