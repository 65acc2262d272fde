/*
 * Wires one simulated receiver into both halves of the controller's seams: the HID transport and
 * device watcher work on it, and the audio source takes its tuning, so sound and radio state come
 * from the same receiver.
 */
#include "apps/DemoSeams.h"

#include "platform/QtUiDispatcher.h"
#include "sim/SimDeviceWatcher.h"
#include "sim/SimHidTransport.h"
#include "sim/SimMediaFactory.h"
#include "sim/SimReceiver.h"
#include "tools/korvoctl/CtlMediaFactory.h"

namespace korvo {

ControllerSeams DemoSeams(const std::shared_ptr<sim::SimReceiver>& receiver)
{
    auto dispatcher = std::make_shared<QtUiDispatcher>();
    ControllerSeams seams;
    seams.radio = UsbRadioSeams{std::make_shared<sim::SimHidTransport>(receiver),
                                std::make_shared<sim::SimDeviceWatcher>(receiver, dispatcher), dispatcher};
    // Both `receiver` and its tuning are dereferenced here, so neither may be null.
    auto source = std::make_shared<sim::SimMediaFactory>(*receiver->tuning(), sim::SimAudioSource::Options{});
    seams.media = std::make_shared<ctl::CtlMediaFactory>(std::move(source), false);
    return seams;
}

} // namespace korvo
