#pragma once

namespace korvo::ctl {

// Options that come before the command.
struct GlobalOptions {
    bool simulated = false;          // the simulated receiver (HID and audio)
    bool simulatedUnplugged = false; // ... which starts unplugged
    bool soundOff = false;           // no sound output: a clocked null sink
};

} // namespace korvo::ctl
