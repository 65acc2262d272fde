#pragma once

#include "audio/GstPtr.h"
#include "platform/Equalizer.h"

#include <memory>

namespace korvo {

// The listening branch's equaliser: a `volume` element as its preamp and an
// `equalizer-10bands` behind it, before the branch's own volume. New gains
// reach the elements from a probe on the preamp's input, one ramp step per
// buffer (EqualizerRamp), so a change is heard with the next buffer played
// and never rebuilds the graph. Off, both elements sit at 0 dB and pass the
// audio through unchanged.
class ListeningEqualizer {
public:
    static constexpr const char* kPreampName = "Preamp";
    static constexpr const char* kEqualizerName = "Equalizer";

    ListeningEqualizer();
    ~ListeningEqualizer();
    ListeningEqualizer(const ListeningEqualizer&) = delete;
    ListeningEqualizer& operator=(const ListeningEqualizer&) = delete;

    // Makes the two elements (floating, for the caller's bin), already at
    // `settings`, and drives them from now on; null when a factory is
    // missing. A previous pair is let go.
    bool Create(const EqualizerSettings& settings, GstPtr<GstElement>& preamp, GstPtr<GstElement>& equalizer);
    void Reset();
    bool Present() const;

    // Any thread. Takes effect from the next buffer on.
    void Apply(const EqualizerSettings& settings);
    // Whether the elements reached the last settings applied.
    bool Settled() const;

    struct State; // what the probe shares with the engine

private:
    std::shared_ptr<State> state_;
};

} // namespace korvo
