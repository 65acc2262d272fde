#pragma once

namespace korvo {

// Initialises GStreamer once per process; later calls do nothing.
// Returns false when GStreamer cannot be initialised.
bool EnsureGstInitialized();

} // namespace korvo
