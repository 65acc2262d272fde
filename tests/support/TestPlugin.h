#pragma once

#include <cstdio>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <set>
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

// The symbols one of our plug-in files exports, as `nm -D --defined-only`
// lists them, leaving out those the linker and the toolchain add (a leading
// underscore that is not a C++ name).
inline std::set<std::string> ExportedPluginSymbols(const std::string& fileName)
{
    const std::string command =
        "nm -D --defined-only --format=just-symbols '" + std::string(KORVO_PLUGIN_DIR) + "/" + fileName + "'";
    std::set<std::string> symbols;
    FILE* nm = popen(command.c_str(), "r");
    if (!nm)
        return symbols;
    char line[4096];
    while (fgets(line, sizeof line, nm)) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        if (!name.empty() && (name[0] != '_' || name.rfind("_Z", 0) == 0))
            symbols.insert(name);
    }
    EXPECT_EQ(pclose(nm), 0) << command;
    return symbols;
}

} // namespace korvo::test
