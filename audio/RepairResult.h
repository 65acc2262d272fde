#pragma once

namespace korvo {

// What a repair of a recording file did.
enum class RepairResult {
    Repaired,     // the file's header now describes the audio it holds
    Intact,       // nothing to do: the header was complete
    Unrecognised, // not a recording of a known kind; left alone
    Failed,       // of a known kind, but it could not be read or written
};

} // namespace korvo
