#pragma once

// The sleep watch moved to the core beside the suspend and resume it drives.
#include "core/PowerMonitor.h"
