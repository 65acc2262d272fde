/*
 * Reads the wanted buffer length from the environment and applies it to audio sinks, including
 * those a bin creates later.
 */
#include "audio/OutputBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <gst/gst.h>
#include <string>

namespace korvo {
namespace {

constexpr int kMinBufferMs = 10;
constexpr int kMaxBufferMs = 2000;

// Audio sinks (GstAudioBaseSink) take their buffer as buffer-time and their
// period as latency-time, both in microseconds.
void Apply(GstElement* element, int bufferMs)
{
    GObjectClass* cls = G_OBJECT_GET_CLASS(element);
    // The signal handler passes in whatever element a bin gains, so those without both properties
    // are left alone.
    if (!g_object_class_find_property(cls, "buffer-time") ||
        !g_object_class_find_property(cls, "latency-time"))
        return;
    const gint64 bufferUs = static_cast<gint64>(bufferMs) * 1000;
    // Keeps at least two periods in the buffer: 40 ms gives 10 ms periods, 10 ms gives 5 ms.
    const gint64 periodUs = std::min<gint64>(bufferUs / 2, kOutputPeriodMs * 1000);
    g_object_set(element, "buffer-time", bufferUs, "latency-time", periodUs, nullptr);
}

void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data)
{
    Apply(element, GPOINTER_TO_INT(data));
}

} // namespace

int OutputBufferMs()
{
    const char* value = std::getenv("KORVO_OUTPUT_BUFFER_MS");
    if (!value || !*value)
        return kDefaultOutputBufferMs;
    char* end = nullptr;
    const long ms = std::strtol(value, &end, 10);
    // Trailing text such as "40ms" is refused; a number too large for long is clamped by strtol
    // and fails the range test.
    if (*end != '\0' || ms < kMinBufferMs || ms > kMaxBufferMs)
        return kDefaultOutputBufferMs;
    return static_cast<int>(ms);
}

void SetOutputBuffer(GstElement* output, int bufferMs)
{
    if (!output)
        return;
    Apply(output, bufferMs);
    // The length travels inside the pointer value itself, so there is no data to keep alive or
    // free.
    if (GST_IS_BIN(output))
        g_signal_connect(output, "deep-element-added", G_CALLBACK(OnElementAdded), GINT_TO_POINTER(bufferMs));
}

} // namespace korvo
