/*
 * Builds the radio controller on either the system's or the simulated seams, and ties its
 * notifications to this session. Opening goes through the core's OpenRadio, whose outcome is
 * turned into an exit code and a message for the user. The session owns the controller and shares
 * the sound factory with it, which lets it tell later where the sound goes.
 */
#include "tools/korvoctl/RadioSession.h"

#include "app/RadioController.h"
#include "audio/SoundOutputFactory.h"
#include "core/RadioOpening.h"
#include "platform/QtOneShotTimer.h"
#include "sim/SimulatedSeams.h"

namespace korvo::ctl {
namespace {

// The system's seams, playing through `sound`, which is made here.
ControllerSeams SystemSeams(bool soundOff, std::shared_ptr<SoundOutputFactory>& sound)
{
    ControllerSeams seams = ControllerSeams::System();
    // The factory is given the system's media seam and then takes its place, so the controller
    // reaches the system's media through it.
    sound = std::make_shared<SoundOutputFactory>(seams.media, soundOff);
    seams.media = sound;
    return seams;
}

} // namespace

RadioSession::RadioSession(const GlobalOptions& options)
{
    if (options.simulated) {
        const auto sound = options.soundOff ? sim::SimSound::NullSink : sim::SimSound::SystemOrNullSink;
        sim::SimulatedSeams seams = sim::MakeSimulatedSeams(std::make_shared<QtUiDispatcher>(), sound);
        simReceiver_ = seams.receiver;
        // The cast gives null when the simulated media is not a SoundOutputFactory; PlaysSound
        // then answers false.
        sound_ = std::dynamic_pointer_cast<SoundOutputFactory>(seams.media);
        // Unplugged before the controller exists, so the controller never sees the receiver
        // present at its start.
        if (options.simulatedUnplugged)
            simReceiver_->unplug();
        controller_ = CRadioController::CreateInstance(
            ControllerSeams{seams.radio, seams.media, {}, std::make_shared<QtOneShotTimer>()});
    } else {
        controller_ = CRadioController::CreateInstance(SystemSeams(options.soundOff, sound_));
    }
    controller_->SetNotifyWindow(&engineEvents_);
    controller_->SetDeviceNotifyWindow(this);
}

RadioSession::~RadioSession()
{
    // The radio is closed while both notification targets are still set. They are cleared before
    // the delete, so the controller no longer points at this session or its members as they go
    // away.
    controller_->Close();
    controller_->SetNotifyWindow(nullptr);
    controller_->SetDeviceNotifyWindow(nullptr);
    delete controller_;
}

RadioSession::OpenResult RadioSession::Open(bool allowNoAudio)
{
    const RadioOpenResult opened = OpenRadio(*controller_, allowNoAudio);
    // Put between the message and its full stop: an error "no device" becomes " (no device)", no
    // error adds nothing.
    const std::string why = opened.graphError.empty() ? "" : " (" + opened.graphError + ")";
    switch (opened.how) {
    case RadioOpening::Opened:
        return {};
    case RadioOpening::Held:
        return {kExitReceiverBusy, "Korvo is already running: another program is using the receiver.", false};
    case RadioOpening::NoReceiver:
        return {kExitNoReceiver, "Korvo not connected. Plug in the receiver (or try --simulated).", false};
    case RadioOpening::NoAudio:
        return {kExitFailure, "The receiver's audio could not be started" + why + ".", false};
    // Leaves the switch for the return below: kExitOk together with audio false and a message, so
    // callers that need sound must check audio as well as the code.
    case RadioOpening::TuningOnly:
        break;
    }
    return {kExitOk, "The receiver's audio could not be started" + why + "; tuning only.", false};
}

bool RadioSession::PlaysSound() const
{
    return sound_ && sound_->PlaysOnSystemOutput();
}

void RadioSession::Close()
{
    controller_->Close();
}

void RadioSession::OnDeviceChangeMessage(DeviceEvent event, const DeviceBroadcast* data)
{
    controller_->OnDeviceChange(event, data);
}

} // namespace korvo::ctl
