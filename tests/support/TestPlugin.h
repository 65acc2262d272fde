#pragma once

#include <gst/gst.h>
#include <gtest/gtest.h>
#include <string>

namespace korvo::test {

// Initialises GStreamer and loads one of our plug-ins from the build tree.
inline ::testing::AssertionResult LoadTestPlugin(const std::string& fileName)
{
    gst_init(nullptr, nullptr);
    GError* error = nullptr;
    GstPlugin* plugin =
        gst_plugin_load_file((std::string(KORVO_PLUGIN_DIR) + "/" + fileName).c_str(), &error);
    if (!plugin) {
        const std::string why = error ? error->message : "unknown error";
        g_clear_error(&error);
        return ::testing::AssertionFailure() << "cannot load " << fileName << ": " << why;
    }
    gst_object_unref(plugin);
    return ::testing::AssertionSuccess();
}

} // namespace korvo::test
