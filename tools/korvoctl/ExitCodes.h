#pragma once

namespace korvo::ctl {

// What korvoctl's exit status tells a script. Listed in --help.
enum ExitCode : int {
    kExitOk = 0,
    kExitFailure = 1,         // anything not listed below
    kExitUsage = 2,           // bad command line
    kExitNoReceiver = 3,      // the receiver is not connected (or went away)
    kExitReceiverBusy = 4,    // another program holds the receiver
    kExitPortInUse = 5,       // the broadcast port is taken
    kExitTimeout = 6,         // a seek did not complete in time
    kExitRecordingFailed = 7, // a recording or broadcast could not start
    kExitScheduleBusy = 8,    // a running Korvo or korvoctl run owns the schedule
    kExitOverlap = 9,         // a new event overlaps one in the schedule
    kExitNotFound = 10,       // no such event or recording
    kExitSettingsBusy = 11,   // a running Korvo or korvoctl run/record keeps the settings
    kExitInterrupted = 130,   // stopped by Ctrl-C before it finished
};

} // namespace korvo::ctl
