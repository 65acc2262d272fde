/*
 * Converts between byte positions, times and percentages, keeping no state of its own. A position
 * at or past the newest byte counts as live, and an empty span is live too. PositionForPercent
 * turns its percentage into a byte offset and leaves the rounding to PositionAtOffset.
 */
#include "circbuf/Playout.h"

#include <algorithm>
#include <cmath>

namespace korvo::circbuf {

GstClockTime BytesToTime(guint64 bytes, gint bytesPerFrame, gint rate)
{
    if (bytesPerFrame <= 0 || rate <= 0)
        return 0;
    // Dividing first drops a partial frame: 176402 bytes at 4 bytes per frame and 44100 Hz are
    // 44100 frames, exactly one second. The scale function keeps a wide intermediate product, so
    // multiplying by GST_SECOND does not overflow.
    return gst_util_uint64_scale(bytes / static_cast<guint64>(bytesPerFrame), GST_SECOND,
                                 static_cast<guint64>(rate));
}

guint64 TimeToBytes(GstClockTime time, gint bytesPerFrame, gint rate)
{
    if (bytesPerFrame <= 0 || rate <= 0 || !GST_CLOCK_TIME_IS_VALID(time))
        return 0;
    return gst_util_uint64_scale(time, static_cast<guint64>(rate), GST_SECOND) *
           static_cast<guint64>(bytesPerFrame);
}

double PositionPercent(const StoredSpan& span, guint64 position)
{
    if (span.newest <= span.oldest || position >= span.newest)
        return 100.0;
    if (position <= span.oldest)
        return 0.0;
    return 100.0 * static_cast<double>(position - span.oldest) /
           static_cast<double>(span.newest - span.oldest);
}

std::optional<guint64> PositionForPercent(const StoredSpan& span, double percent)
{
    if (std::isnan(percent))
        return std::nullopt;
    percent = std::clamp(percent, 0.0, 100.0);
    if (percent >= 100.0 || span.newest <= span.oldest)
        return span.newest;
    return PositionAtOffset(
        span, static_cast<guint64>(percent / 100.0 * static_cast<double>(span.newest - span.oldest)));
}

guint64 PositionAtOffset(const StoredSpan& span, guint64 offset)
{
    if (span.newest <= span.oldest || offset >= span.newest - span.oldest)
        return span.newest;
    guint64 target = span.oldest + offset;
    // Rounding is on absolute positions, so it can land before the oldest byte: with oldest 10,
    // granule 4 and offset 1, 11 becomes 8 and the clamp lifts it back to 10.
    target -= target % std::max<guint64>(span.granule, 1);
    return std::clamp(target, span.oldest, span.newest);
}

guint64 ChunkSize(guint64 incomingSize, gint bytesPerFrame, guint64 maxChunk)
{
    const auto frame = static_cast<guint64>(std::max(bytesPerFrame, 1));
    const guint64 aligned = incomingSize - incomingSize % frame;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    return std::clamp<guint64>(aligned, frame, std::max(maxChunk, frame));
}

GstClockTime LiveTimestamp(GstClockTime runningTime, GstClockTime nextOut)
{
    // GST_CLOCK_TIME_NONE is the largest 64-bit value, so without this test max() would pick it
    // over nextOut.
    if (!GST_CLOCK_TIME_IS_VALID(runningTime))
        return nextOut;
    return std::max(runningTime, nextOut);
}

} // namespace korvo::circbuf
