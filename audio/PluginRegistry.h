#pragma once

#include <string>
#include <vector>

namespace korvo {

// Folders searched for the plug-ins: `<exe dir>/../lib/korvo`, then the
// build tree's lib/korvo.
std::vector<std::string> DefaultPluginFolders();

// Loads `file` from the first folder that has it; GStreamer registers its
// element factories as the plug-in initialises. A file found nowhere, or one
// that does not load, is skipped silently. Returns whether it loaded.
bool RegisterFilterPlugin(const std::vector<std::string>& folders, const std::string& file);

} // namespace korvo
