#pragma once

#include <optional>
#include <string_view>

namespace korvo {

// What the desktop lets a program do with its own windows. Under X11 a
// program places its windows and reads back where they stand; a Wayland
// compositor alone places top-level windows and tells a client neither
// where they are nor where they were moved, so a window that must stay
// attached to another is made part of its surface instead.
struct WindowingCapabilities {
    // Top-level windows can be moved to, and report, screen positions:
    // stored positions are applied and stored again.
    bool placesTopLevels = true;
    // A window that follows another (the time-shift panel, the drawers) is
    // attached to its owner's surface rather than made a top level that the
    // program moves after the owner.
    bool attachesDockedWindows = false;

    bool operator==(const WindowingCapabilities&) const = default;
};

// The capabilities of a Qt platform plug-in by its name ("xcb", "wayland",
// "wayland-egl", "offscreen", ...). Unknown platforms are taken to place
// windows as X11 does, which is what the program did before it knew better.
WindowingCapabilities CapabilitiesOfPlatform(std::string_view platformName);

// The capabilities of the running application's platform, or those a
// ScopedWindowingCapabilities puts in their place.
WindowingCapabilities CurrentWindowingCapabilities();

// Makes the windows behave as on a desktop with these capabilities for as
// long as it lives (tests of the Wayland behaviour on any platform), then
// restores what there was.
class ScopedWindowingCapabilities {
public:
    explicit ScopedWindowingCapabilities(const WindowingCapabilities& capabilities);
    ~ScopedWindowingCapabilities();
    ScopedWindowingCapabilities(const ScopedWindowingCapabilities&) = delete;
    ScopedWindowingCapabilities& operator=(const ScopedWindowingCapabilities&) = delete;

private:
    std::optional<WindowingCapabilities> previous_;
};

} // namespace korvo
