#include "audio/PluginRegistry.h"

#include "audio/GstInit.h"

#include <filesystem>
#include <gst/gst.h>
#include <system_error>

namespace korvo {

std::vector<std::string> DefaultPluginFolders()
{
    std::vector<std::string> folders;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        folders.push_back((exe.parent_path() / ".." / "lib" / "korvo").lexically_normal().string());
#ifdef KORVO_BUILD_TREE_PLUGIN_DIR
    folders.push_back(KORVO_BUILD_TREE_PLUGIN_DIR);
#endif
    return folders;
}

bool RegisterFilterPlugin(const std::vector<std::string>& folders, const std::string& file)
{
    if (!EnsureGstInitialized())
        return false;
    for (const auto& folder : folders) {
        const auto path = std::filesystem::path(folder) / file;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            continue;
        GError* error = nullptr;
        GstPlugin* plugin = gst_plugin_load_file(path.c_str(), &error);
        if (error)
            g_error_free(error);
        if (!plugin)
            continue;
        gst_object_unref(plugin);
        return true;
    }
    return false;
}

} // namespace korvo
