/*
 * Finds a GStreamer plug-in file in a list of folders and loads it at run time. The order of the
 * folders is the order of preference, and the first successful load ends the search.
 */
#include "audio/PluginRegistry.h"

#include "audio/GstInit.h"
#include "audio/GstPtr.h"

#include <filesystem>
#include <gst/gst.h>
#include <system_error>

namespace korvo {

std::vector<std::string> DefaultPluginFolders()
{
    std::vector<std::string> folders;
    std::error_code ec;
    // The error_code overload keeps a failed lookup from throwing; the folder is then left out.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An executable /opt/x/bin/app gives /opt/x/lib/korvo. The path is normalised as text, without
    // touching the disk.
    if (!ec)
        folders.push_back((exe.parent_path() / ".." / "lib" / "korvo").lexically_normal().string());
#ifdef KORVO_BUILD_TREE_PLUGIN_DIR
    folders.push_back(KORVO_BUILD_TREE_PLUGIN_DIR);
#endif
    return folders;
}

bool RegisterFilterPlugin(const std::vector<std::string>& folders, const std::string& file)
{
    if (!EnsureGstInitialized()) {
        g_log(kPluginLogDomain, G_LOG_LEVEL_WARNING, "Cannot load plug-in %s: GStreamer did not initialise",
              file.c_str());
        return false;
    }
    std::string tried;
    for (const auto& folder : folders) {
        const auto path = std::filesystem::path(folder) / file;
        // Noted before the existence check, so the final warning also names paths where no file
        // was found.
        tried += (tried.empty() ? "" : ", ") + path.string();
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            continue;
        GstPtr<GError> error;
        GstPtr<GstPlugin> plugin = Adopt(gst_plugin_load_file(path.c_str(), OutError(error)));
        // The local reference may go: GStreamer's registry holds its own.
        if (plugin)
            return true;
        g_log(kPluginLogDomain, G_LOG_LEVEL_WARNING, "Cannot load plug-in %s: %s", path.c_str(),
              error ? error->message : "no reason given");
    }
    g_log(kPluginLogDomain, G_LOG_LEVEL_WARNING, "Plug-in %s not loaded; tried %s", file.c_str(),
          tried.empty() ? "no folder" : tried.c_str());
    return false;
}

} // namespace korvo
