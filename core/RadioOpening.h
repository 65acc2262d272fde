#pragma once

#include "platform/ResultCodes.h"

#include <string>

namespace korvo {

class CRadioController;

// How opening the radio with its stored state came out.
enum class RadioOpening {
    Opened,     // radio and audio run
    TuningOnly, // the radio is open and tuned, its audio did not start
    Held,       // another program holds the receiver
    NoReceiver, // no receiver is plugged in
    NoAudio,    // the audio did not start, and the radio was closed again
};

struct RadioOpenResult {
    RadioOpening how = RadioOpening::NoReceiver;
    HResult result = E_FAIL; // OpenEx's result
    std::string graphError;  // why the audio did not start; may be empty
};

// The OpenEx sequence every front end runs: radio and audio opened with the
// stored state. With `allowNoAudio` a radio whose audio cannot start stays
// open and is tuned to the stored station all the same (tuning needs no
// audio); without it the radio is closed again.
RadioOpenResult OpenRadio(CRadioController& controller, bool allowNoAudio);

} // namespace korvo
