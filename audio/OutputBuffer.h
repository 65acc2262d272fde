#pragma once

typedef struct _GstElement GstElement;

namespace korvo {

// The sound output's buffer. A sound server's default buffer (200 ms for
// PulseAudio and PipeWire's PulseAudio service) is heard as lag on every
// tune and jump; ours keeps the output's part of the delay at 40 ms, which
// a desktop sound server sustains. KORVO_OUTPUT_BUFFER_MS (10 to 2000)
// trades latency for robustness: a larger buffer rides out a busy machine
// or a network sound server without crackles.
inline constexpr int kDefaultOutputBufferMs = 40;
inline constexpr int kOutputPeriodMs = 10;

// The buffer length the environment asks for, else the default; values
// outside 10..2000 ms (or not a number) give the default.
int OutputBufferMs();

// Makes every audio sink that `output` (a sink, or a bin such as
// autoaudiosink that picks its sink later) holds or comes to hold use a
// buffer of `bufferMs` in periods of at most 10 ms.
void SetOutputBuffer(GstElement* output, int bufferMs);

} // namespace korvo
