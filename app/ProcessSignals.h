#pragma once

namespace korvo {

// Makes a failed write an error the recording code sees instead of the end
// of the process: SIGPIPE (the reader of a pipe or socket went away) and
// SIGXFSZ (the file size limit, "ulimit -f") are ignored, so the write
// returns EPIPE or EFBIG and the recording stops cleanly with a valid
// header and is listed. Every program that records calls it first thing
// in main().
void IgnoreWriteFailureSignals();

} // namespace korvo
