#pragma once

#include "audio/EqualizerRamp.h"
#include "audio/GstPtr.h"

namespace korvo {

// The listening equaliser as a GStreamer element: EqualizerFilter on
// 16-bit audio of one or two channels at any rate, in place. The factory
// ("korvoequalizer") lives in this process, not in a plug-in file.
//
// Before each buffer the element moves its gains one EqualizerRamp step
// toward the target and plays the buffer from the old gains to the new.
// While every gain is at 0 dB and no band still rings it is in passthrough:
// buffers go on as they came, not copied and not touched.
inline constexpr char kEqualizerFactoryName[] = "korvoequalizer";

// Registers the factory once per process; false when GStreamer refuses.
bool RegisterEqualizerElement();
// A new element named `name` (floating), or null when none can be made.
GstElement* MakeEqualizerElement(const char* name);

// Any thread. The gains (preamp, then the ten bands, in decibels) the
// element moves toward from its next buffer on; with `jump`, it starts
// there at once (before any audio). False when `element` is not one.
bool SetEqualizerTarget(GstElement* element, const EqualizerRamp::Values& target, bool jump);
// Whether the last buffer played was played at the target, and at 0 dB
// passed through untouched. An element that is not one counts as settled.
bool IsEqualizerSettled(GstElement* element);

} // namespace korvo
