/*
 * Opens the radio and sorts the outcome: held, opened, then no receiver; what remains is a
 * connected radio whose audio failed.
 */
#include "core/RadioOpening.h"

#include "app/RadioController.h"

namespace korvo {

RadioOpenResult OpenRadio(CRadioController& controller, bool allowNoAudio)
{
    const HResult hr = controller.OpenEx(true);
    if (hr == ERROR_ALREADY_EXISTS)
        return {RadioOpening::Held, hr, {}};
    if (Succeeded(hr))
        return {RadioOpening::Opened, hr, {}};
    if (!controller.IsConnected())
        return {RadioOpening::NoReceiver, hr, {}};
    // Copied before Close, so closing cannot change the reason returned.
    const std::string why = controller.LastGraphError();
    if (!allowNoAudio) {
        controller.Close();
        return {RadioOpening::NoAudio, hr, why};
    }
    controller.ApplyStoredStation();
    return {RadioOpening::TuningOnly, hr, why};
}

} // namespace korvo
