#pragma once

#include <string>
#include <vector>

namespace korvo {

// GLib log domain of the warnings below.
inline constexpr char kPluginLogDomain[] = "korvo-plugins";

// Folders searched for the plug-ins: `<exe dir>/../lib/korvo`, then the
// build tree's lib/korvo.
std::vector<std::string> DefaultPluginFolders();

// Loads `file` from the first folder that has it and loads; GStreamer
// registers its element factories as the plug-in initialises. A file that
// does not load is skipped with a warning naming its path and GStreamer's
// reason; when none loads, a last warning lists every path tried. Returns
// whether it loaded.
bool RegisterFilterPlugin(const std::vector<std::string>& folders, const std::string& file);

} // namespace korvo
