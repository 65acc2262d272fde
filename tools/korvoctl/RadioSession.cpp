/*
 * Owns the radio controller from creation to deletion and turns the outcome of opening it into an
 * exit code and a message. The constructor picks the simulated or the system's seams, creates the
 * controller on them and registers engineEvents_ and this object as its targets. Open tells a busy
 * receiver, a missing one and failed audio apart; of these only failed audio can still count as
 * open.
 */
#include "tools/korvoctl/RadioSession.h"

#include "app/RadioController.h"
#include "audio/SoundOutputFactory.h"
#include "sim/SimulatedSeams.h"

namespace korvo::ctl {
namespace {

// The system's seams, playing through `sound`, which is made here.
ControllerSeams SystemSeams(bool soundOff, std::shared_ptr<SoundOutputFactory>& sound)
{
    ControllerSeams seams = ControllerSeams::System();
    // Made from the system's media seam before taking its place; `sound` keeps a reference for
    // PlaysSound.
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
        // Null when the media seam is of another type; PlaysSound then answers false.
        sound_ = std::dynamic_pointer_cast<SoundOutputFactory>(seams.media);
        // Unplugged before the controller exists, so that it meets the receiver in this state from
        // the start.
        if (options.simulatedUnplugged)
            simReceiver_->unplug();
        controller_ = CRadioController::CreateInstance(ControllerSeams{seams.radio, seams.media, {}});
    } else {
        controller_ = CRadioController::CreateInstance(SystemSeams(options.soundOff, sound_));
    }
    controller_->SetNotifyWindow(&engineEvents_);
    controller_->SetDeviceNotifyWindow(this);
}

RadioSession::~RadioSession()
{
    // Closed while both targets are still registered; they are cleared before the controller is
    // deleted.
    controller_->Close();
    controller_->SetNotifyWindow(nullptr);
    controller_->SetDeviceNotifyWindow(nullptr);
    delete controller_;
}

RadioSession::OpenResult RadioSession::Open(bool allowNoAudio)
{
    const HResult hr = controller_->OpenEx(true);
    // Tested before Succeeded, so this code gets its own answer however Succeeded would class it.
    if (hr == ERROR_ALREADY_EXISTS)
        return {kExitReceiverBusy, "Korvo is already running: another program is using the receiver.", false};
    if (Succeeded(hr))
        return {};
    // A failed open with the receiver still connected is taken below to mean that only the audio
    // did not start.
    if (!controller_->IsConnected())
        return {kExitNoReceiver, "Korvo not connected. Plug in the receiver (or try --simulated).", false};
    const std::string why =
        controller_->LastGraphError().empty() ? "" : " (" + controller_->LastGraphError() + ")";
    if (!allowNoAudio) {
        // The receiver is still connected here, so a caller that needs audio gets the radio closed
        // along with the failure.
        controller_->Close();
        return {kExitFailure, "The receiver's audio could not be started" + why + ".", false};
    }
    ApplyStoredStation();
    // The message is set although the code is kExitOk, so callers check `audio` to know whether to
    // print it as a warning.
    return {kExitOk, "The receiver's audio could not be started" + why + "; tuning only.", false};
}

bool RadioSession::PlaysSound() const
{
    return sound_ && sound_->PlaysOnSystemOutput();
}

void RadioSession::Close()
{
    // The controller stays alive, so Open can be called again when the receiver comes back.
    controller_->Close();
}

// What OpenEx(true) does after the audio has started, for a radio whose
// audio did not: the stored band (whose last frequency the controller then
// restores), fine tune and seek threshold, sent in one tune command.
void RadioSession::ApplyStoredStation()
{
    CPreferences& preferences = *controller_->GetPreferences();
    controller_->SetFineTune(preferences.GetFineTune());
    controller_->SetBand(preferences.GetLastBand());
    controller_->SetSearchThreshold(preferences.GetLastSearchThresh());
    controller_->Tune();
}

void RadioSession::OnDeviceChangeMessage(DeviceEvent event, const DeviceBroadcast* data)
{
    controller_->OnDeviceChange(event, data);
}

} // namespace korvo::ctl
