/*
 * Wires one simulated receiver into the device and audio interfaces a controller expects.
 * Transport, watcher and audio source share that receiver, so a tune command sent over HID changes
 * what is heard. OutputFor() then picks where the sound ends up by wrapping the audio factory or
 * handing it out as it is.
 */
#include "sim/SimulatedSeams.h"

#include "audio/SoundOutputFactory.h"
#include "sim/SimDeviceWatcher.h"
#include "sim/SimHidTransport.h"

namespace korvo::sim {
namespace {

std::shared_ptr<MediaFactory> OutputFor(const std::shared_ptr<SimMediaFactory>& audio, SimSound sound)
{
    // Holds a reference of its own, so the audio factory lives as long as this callback.
    const auto listener = [audio] { return audio->CreateRenderer(); };
    switch (sound) {
    case SimSound::SystemOrListener:
        return std::make_shared<SoundOutputFactory>(audio, false, listener);
    case SimSound::SystemOrNullSink:
        return std::make_shared<SoundOutputFactory>(audio, false);
    case SimSound::Listener:
        return audio;
    case SimSound::NullSink:
        // Leaves the switch for the forced null sink below, which a value outside the enum reaches
        // too.
        break;
    }
    return std::make_shared<SoundOutputFactory>(audio, true);
}

} // namespace

SimulatedSeams MakeSimulatedSeams(std::shared_ptr<UiDispatcher> dispatcher, SimSound sound,
                                  std::shared_ptr<SimReceiver> receiver)
{
    SimulatedSeams seams;
    seams.receiver = receiver ? std::move(receiver) : std::make_shared<SimReceiver>();
    seams.radio = UsbRadioSeams{std::make_shared<SimHidTransport>(seams.receiver),
                                std::make_shared<SimDeviceWatcher>(seams.receiver, dispatcher), dispatcher};
    // A listener that plays in real time, as a person would hear it.
    seams.audio = std::make_shared<SimMediaFactory>(*seams.receiver->tuning(), SimAudioSource::Options{},
                                                    /*listenerSync=*/true);
    seams.media = OutputFor(seams.audio, sound);
    return seams;
}

} // namespace korvo::sim
