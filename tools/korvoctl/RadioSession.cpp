#include "tools/korvoctl/RadioSession.h"

#include "app/RadioController.h"
#include "audio/GstMediaFactory.h"
#include "sim/SimDeviceWatcher.h"
#include "sim/SimHidTransport.h"
#include "sim/SimMediaFactory.h"
#include "sim/SimReceiver.h"
#include "tools/korvoctl/CtlMediaFactory.h"

namespace korvo::ctl {
namespace {

// The simulated receiver's HID side, its device events and its audio:
// a live source that plays the tuned station in real time.
ControllerSeams SimulatedSeams(const std::shared_ptr<sim::SimReceiver>& receiver, bool soundOff)
{
    auto dispatcher = std::make_shared<QtUiDispatcher>();
    ControllerSeams seams;
    seams.radio = UsbRadioSeams{std::make_shared<sim::SimHidTransport>(receiver),
                                std::make_shared<sim::SimDeviceWatcher>(receiver, dispatcher), dispatcher};
    auto source = std::make_shared<sim::SimMediaFactory>(*receiver->tuning(), sim::SimAudioSource::Options{});
    seams.media = std::make_shared<CtlMediaFactory>(std::move(source), soundOff);
    return seams;
}

ControllerSeams SystemSeams(bool soundOff)
{
    ControllerSeams seams;
    seams.media = std::make_shared<CtlMediaFactory>(std::make_shared<GstMediaFactory>(), soundOff);
    return seams;
}

} // namespace

RadioSession::RadioSession(const GlobalOptions& options)
{
    if (options.simulated) {
        simReceiver_ = std::make_shared<sim::SimReceiver>();
        if (options.simulatedUnplugged)
            simReceiver_->unplug();
        controller_ = CRadioController::CreateInstance(SimulatedSeams(simReceiver_, options.soundOff));
    } else {
        controller_ = CRadioController::CreateInstance(SystemSeams(options.soundOff));
    }
    controller_->SetNotifyWindow(&engineEvents_);
    controller_->SetDeviceNotifyWindow(this);
}

RadioSession::~RadioSession()
{
    controller_->Close();
    controller_->SetNotifyWindow(nullptr);
    controller_->SetDeviceNotifyWindow(nullptr);
    delete controller_;
}

RadioSession::OpenResult RadioSession::Open(bool allowNoAudio)
{
    const HResult hr = controller_->OpenEx(true);
    if (hr == ERROR_ALREADY_EXISTS)
        return {kExitReceiverBusy, "Korvo is already running: another program is using the receiver.", false};
    if (Succeeded(hr))
        return {};
    if (!controller_->IsConnected())
        return {kExitNoReceiver, "Korvo not connected. Plug in the receiver (or try --simulated).", false};
    const std::string why =
        controller_->LastGraphError().empty() ? "" : " (" + controller_->LastGraphError() + ")";
    if (!allowNoAudio) {
        controller_->Close();
        return {kExitFailure, "The receiver's audio could not be started" + why + ".", false};
    }
    ApplyStoredStation();
    return {kExitOk, "The receiver's audio could not be started" + why + "; tuning only.", false};
}

void RadioSession::Close()
{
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
