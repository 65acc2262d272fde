#pragma once

#include <gst/gst.h>
#include <optional>

// The time-shift element's play-out arithmetic: where the play position lies
// in the stored span, where a requested percentage puts it, and the time
// stamps and sizes of what goes out. Positions are bytes of input PCM, as
// AudioRing counts them.
namespace korvo::circbuf {

// The stored span: [oldest, newest) bytes, entered on multiples of granule
// (a frame of PCM, or a record of compressed audio).
struct StoredSpan {
    guint64 oldest = 0;
    guint64 newest = 0;
    guint64 granule = 1;
};

// Duration of `bytes` of PCM with `bytesPerFrame` at `rate`; 0 before the
// format is known.
GstClockTime BytesToTime(guint64 bytes, gint bytesPerFrame, gint rate);

// Bytes of PCM in `time`, in whole frames; 0 before the format is known.
guint64 TimeToBytes(GstClockTime time, gint bytesPerFrame, gint rate);

// Where `position` lies in the span: 0 the oldest audio, 100 the newest. An
// empty span, or a position at or past its end, is live (100).
double PositionPercent(const StoredSpan& span, guint64 position);

// The position `percent` of the span asks for, clamped to 0..100 and moved
// back onto a granule; 100 is the newest (live). None for NaN.
std::optional<guint64> PositionForPercent(const StoredSpan& span, double percent);

// The position `offset` bytes after the oldest stored audio, moved back onto
// a granule; at or past the end of the span it is the newest (live).
guint64 PositionAtOffset(const StoredSpan& span, guint64 offset);

// Bytes read from the store per outgoing buffer: the incoming buffers' size
// in whole frames, at least one frame, at most maxChunk.
guint64 ChunkSize(guint64 incomingSize, gint bytesPerFrame, guint64 maxChunk);

// The time stamp of an incoming buffer that goes out live: its own running
// time, but never before the end of what went out already (nor unknown).
GstClockTime LiveTimestamp(GstClockTime runningTime, GstClockTime nextOut);

} // namespace korvo::circbuf
