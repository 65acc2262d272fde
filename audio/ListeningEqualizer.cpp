/*
 * Drives one equaliser element through a pointer kept beside the one handed to the caller. While
 * none is held, Apply does nothing and Settled is true.
 */
#include "audio/ListeningEqualizer.h"

#include "audio/EqualizerElement.h"
#include "audio/EqualizerRamp.h"

namespace korvo {

ListeningEqualizer::ListeningEqualizer() = default;
ListeningEqualizer::~ListeningEqualizer() = default;

bool ListeningEqualizer::Create(const EqualizerSettings& settings, GstPtr<GstElement>& equalizer)
{
    // Let go first, so a failed creation leaves no old element to drive.
    Reset();
    equalizer = Sink(MakeEqualizerElement(kEqualizerName));
    if (!equalizer)
        return false;
    // True puts the new element straight at the settings; Apply passes false, so later changes
    // ramp.
    SetEqualizerTarget(equalizer.get(), EqualizerRamp::TargetOf(settings), true);
    element_ = Ref(equalizer.get());
    return true;
}

void ListeningEqualizer::Reset()
{
    element_.reset();
}

bool ListeningEqualizer::Present() const
{
    return element_ != nullptr;
}

void ListeningEqualizer::Apply(const EqualizerSettings& settings)
{
    if (element_)
        SetEqualizerTarget(element_.get(), EqualizerRamp::TargetOf(settings), false);
}

bool ListeningEqualizer::Settled() const
{
    return !element_ || IsEqualizerSettled(element_.get());
}

} // namespace korvo
