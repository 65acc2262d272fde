#pragma once

#include "ui/main/StatusText.h"

#include <optional>

namespace korvo {

// What the desktop's media-player controls ask of the main window: its
// preset stepping (the Right and Left keys), the recording its drawer plays,
// and its Open Window and Exit commands.
class MediaPlayerHost {
public:
    virtual ~MediaPlayerHost() = default;
    // The presets may be stepped now: the radio is open and neither a
    // scheduled event nor a recording holds the tuning.
    virtual bool PresetsSteppable() = 0;
    virtual void StepPreset(bool forward) = 0;
    // The recording the recorded-files drawer plays, if any.
    virtual std::optional<NamedStart> PlayingRecord() = 0;
    virtual void Raise() = 0;
    virtual void Quit() = 0;
};

} // namespace korvo
