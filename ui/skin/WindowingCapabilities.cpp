/*
 * Derives from the Qt platform name whether windows are placed by the program or attached to their
 * owner, unless gInPlace holds an override.
 */
#include "ui/skin/WindowingCapabilities.h"

#include <QGuiApplication>

namespace korvo {
namespace {

std::optional<WindowingCapabilities> gInPlace;

} // namespace

WindowingCapabilities CapabilitiesOfPlatform(std::string_view platformName)
{
    // Qt names its Wayland plug-ins "wayland", "wayland-egl",
    // "wayland-brcm", "wayland-xcomposite-egl" and so on.
    const bool wayland = platformName.substr(0, 7) == "wayland";
    if (wayland)
        return {.placesTopLevels = false, .attachesDockedWindows = true};
    // The defaults stand for a desktop where the program places its windows.
    return {};
}

WindowingCapabilities CurrentWindowingCapabilities()
{
    if (gInPlace)
        return *gInPlace;
    return CapabilitiesOfPlatform(QGuiApplication::platformName().toStdString());
}

ScopedWindowingCapabilities::ScopedWindowingCapabilities(const WindowingCapabilities& capabilities)
    : previous_(gInPlace)
{
    // The earlier override was saved first, so nested scopes unwind correctly when destroyed in
    // reverse order.
    gInPlace = capabilities;
}

ScopedWindowingCapabilities::~ScopedWindowingCapabilities()
{
    gInPlace = previous_;
}

} // namespace korvo
