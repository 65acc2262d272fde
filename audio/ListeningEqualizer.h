#pragma once

#include "audio/GstPtr.h"
#include "platform/Equalizer.h"

#include <memory>

namespace korvo {

// The listening branch's equaliser: an `equalizer-10bands` before the
// branch's own volume, with the preamp applied on its input. A probe there
// moves the gains one ramp step per buffer (EqualizerRamp) and ramps the
// preamp across each buffer, so a change is heard with the next buffer
// played, never clicks and never rebuilds the graph. Off, the bands sit at
// 0 dB, where the element passes the audio through, and the preamp leaves
// the samples alone.
class ListeningEqualizer {
public:
    static constexpr const char* kEqualizerName = "Equalizer";

    ListeningEqualizer();
    ~ListeningEqualizer();
    ListeningEqualizer(const ListeningEqualizer&) = delete;
    ListeningEqualizer& operator=(const ListeningEqualizer&) = delete;

    // Makes the element (floating, for the caller's bin), already at
    // `settings`, and drives it from now on; false when the factory is
    // missing. A previous element is let go.
    bool Create(const EqualizerSettings& settings, GstPtr<GstElement>& equalizer);
    void Reset();
    bool Present() const;

    // Any thread. Takes effect from the next buffer on.
    void Apply(const EqualizerSettings& settings);
    // Whether the branch plays with the last settings applied.
    bool Settled() const;

    struct State; // what the probe shares with the engine

private:
    std::shared_ptr<State> state_;
};

} // namespace korvo
