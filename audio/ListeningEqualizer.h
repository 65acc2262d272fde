#pragma once

#include "audio/GstPtr.h"
#include "platform/Equalizer.h"

#include <memory>

namespace korvo {

// The listening branch's equaliser: our own element (EqualizerElement)
// before the branch's volume, with the preamp folded in. It moves the gains
// one ramp step per buffer (EqualizerRamp) and glides across each buffer,
// so a change is heard with the next buffer played, never clicks and never
// rebuilds the graph. Off, every gain sits at 0 dB, where the element
// passes the buffers through untouched.
class ListeningEqualizer {
public:
    static constexpr const char* kEqualizerName = "Equalizer";

    ListeningEqualizer();
    ~ListeningEqualizer();
    ListeningEqualizer(const ListeningEqualizer&) = delete;
    ListeningEqualizer& operator=(const ListeningEqualizer&) = delete;

    // Makes the element (floating, for the caller's bin), already at
    // `settings`, and drives it from now on; false when it cannot be made.
    // A previous element is let go.
    bool Create(const EqualizerSettings& settings, GstPtr<GstElement>& equalizer);
    void Reset();
    bool Present() const;

    // Takes effect from the next buffer on.
    void Apply(const EqualizerSettings& settings);
    // Whether the branch plays with the last settings applied.
    bool Settled() const;

private:
    GstPtr<GstElement> element_;
};

} // namespace korvo
