#pragma once

// Names by which the audio engine finds and drives the time-shift plug-in.
// The plug-in file is loaded with gst_plugin_load_file(); its init registers
// one element factory, kFactoryName, whose element has the long name "CircBuf".
//
// The control interface is four GObject properties. ICircBufControl maps onto
// them one to one (pass exactly the C types given to g_object_set/get):
//
//   SetBufferSize(bytes)    -> "buffer-size"      guint, bytes of stored audio
//                              (values below kMinBufferSize are raised to it).
//   SetQuality(value)       -> "quality"          guint 0..100 (0, 5, 40, 100).
//                              100 keeps the input PCM bit for bit. Below
//                              100 the audio is kept as constant-bit-rate
//                              Opus in fixed 20 ms records: 0-4 at 56,
//                              5-39 at 64, 40-99 at 112 kbit/s, i.e. 7100,
//                              8100 and 14100 bytes per second, so a buffer
//                              the engine sizes for N minutes at a quality
//                              holds at least N minutes. Input with more than
//                              two channels, or a rate whose 20 ms are not a
//                              whole number of frames, is kept as PCM.
//                              Replayed compressed audio is decoded back to
//                              the input format; it is close to, not equal
//                              to, what came in.
//   SetPaused(flag)         -> "paused"           gboolean. TRUE: nothing is
//                              played out (downstream gets GAP events only)
//                              while the input keeps being stored; FALSE: play
//                              out resumes from the sample where it stopped.
//   GetPositionPercent(&p)  -> "position-percent" gdouble, read: where the play
//                              position lies in the stored span, 0 the oldest
//                              stored audio, 100 the newest (live; also 100
//                              while nothing is stored).
//   SetPositionPercent(p)   -> "position-percent" gdouble, write: move play out
//                              to that place of the stored span. Values below 0
//                              count as 0, above 100 as 100, NaN is ignored;
//                              100 returns to live. Pausing is not changed.
//                              Compressed audio is entered at a record
//                              boundary (20 ms steps); the first buffer after
//                              a move carries DISCONT, and the decoder may
//                              smear its first milliseconds.
//
// Beside the property, the source pad takes seek events and answers
// position, duration and seeking queries, on the stored span's own timeline:
// in GST_FORMAT_PERCENT the duration is GST_FORMAT_PERCENT_MAX and the
// position is position-percent times GST_FORMAT_PERCENT_SCALE; in
// GST_FORMAT_TIME the duration is the length of the stored audio and the
// position the time from the oldest stored audio to the play position. A seek
// (rate 1, a start of type SET, no stop) moves play out exactly as writing
// position-percent does, a TIME seek at or past the duration returning to
// live. Nothing is flushed, whatever the flags; the first buffer after the
// move carries DISCONT. Other seeks are refused.
//
// A second reader copies stored audio out while play out goes on (a save of
// what was just heard), from any thread but one at a time:
//
//   "stored"      read-only GstStructure: "run" (guint, a new number, unique
//                 in the process, each time the store starts afresh;
//                 positions of one run mean nothing in another), "first" and "end" (guint64, the stored span
//                 in bytes of input PCM counted from the run's start), "readable-end" (guint64, where stored
//                 audio can be read up to: compressed audio lags one record), "rate", "channels",
//                 "bytes-per-frame" (gint, 0 before caps).
//   "read-stored" action signal (guint run, guint64 position, guint max-bytes,
//                 guint64 timeout-ns) -> GstBuffer* (transfer full): up to
//                 max-bytes of PCM in the input format from `position` (whole
//                 frames; OFFSET and OFFSET_END give the span), waiting up
//                 to the timeout (at most 60 s) for audio not yet stored.
//                 NULL when that audio is gone (overwritten, another run, the
//                 element stopped); an empty buffer when none arrived in
//                 time. Reading on from where the last read ended decodes
//                 continuously, without touching play out's decoder.
//
// "buffer-size" and "quality" may be set at any time; a new value of either
// set while audio is stored empties the buffer (play out starts again from
// live). All four properties are safe to use from any thread while the
// pipeline runs.
//
// Stream behaviour: caps on both pads are audio/x-raw S16LE interleaved (any
// rate and channel count); the output caps are the input caps at every
// quality. Output carries a TIME segment from 0, so time stamps are running
// time. Live, each incoming buffer goes out unchanged as soon as it arrives,
// before it is compressed for storage (the codec is never on the live path);
// time-shifted, stored audio goes out at the pace the input arrives, so the
// chosen delay stays put. The file is created at
// NULL->READY (an unusable cache folder fails that change with a RESOURCE
// error naming the folder), emptied at PAUSED->READY and closed at
// READY->NULL: every run starts empty. At EOS the buffers still waiting to go
// out live are sent, then EOS at once; time-shifted audio not yet played is
// dropped, so stopping never waits for the delay to play out.

namespace korvo::circbuf {

// The filter class and control interface identifiers the engine knows the
// time-shift buffer by.
inline constexpr char kClassId[] = "{994A610D-12F9-4491-87BB-E117A2AE915A}";
inline constexpr char kControlInterfaceId[] = "{8D1D7F64-A355-4CFB-8665-1393132E889B}";

inline constexpr char kPluginFileName[] = "libgstcircbuf.so";
inline constexpr char kFactoryName[] = "korvocircbuf";
inline constexpr char kElementLongName[] = "CircBuf";

inline constexpr char kPropBufferSize[] = "buffer-size";
inline constexpr char kPropQuality[] = "quality";
inline constexpr char kPropPaused[] = "paused";
inline constexpr char kPropPositionPercent[] = "position-percent";
inline constexpr char kPropStored[] = "stored";
inline constexpr char kSignalReadStored[] = "read-stored";

inline constexpr unsigned kDefaultBufferSize = 10240000;
inline constexpr unsigned kMinBufferSize = 16384;
inline constexpr unsigned kDefaultQuality = 5;
inline constexpr unsigned kMaxQuality = 100;

} // namespace korvo::circbuf
