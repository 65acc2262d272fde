/*
 * Lists the WMA encoder settings, words each one as display text, and turns a recording's
 * attributes into GStreamer tags.
 */
#include "audio/WmaEncoding.h"

#include <cstdio>

namespace korvo {

const std::vector<WmaConfig>& WmaCodecConfigs()
{
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const std::vector<WmaConfig> configs = {
        {192000, 48000, 2}, {192000, 44100, 2}, {160000, 48000, 2}, {160000, 44100, 2},
        {128000, 48000, 2}, {128000, 44100, 2}, {96000, 48000, 2},  {96000, 44100, 2},
        {80000, 44100, 2},  {64000, 48000, 2},  {64000, 44100, 2},  {64000, 44100, 1},
        {48000, 44100, 2},  {48000, 44100, 1},  {32000, 44100, 2},  {32000, 44100, 1},
    };
    return configs;
}

std::string DescribeWmaConfig(const WmaConfig& config)
{
    char text[64];
    // Integer division drops the fraction, so 44100 Hz reads as 44 kHz; the width of 3 lines up 96
    // with 192.
    std::snprintf(text, sizeof text, "%3d kbps, %d kHz, %s CBR", config.bitrate / 1000, config.rate / 1000,
                  config.channels == 1 ? "mono" : "stereo");
    return text;
}

GstPtr<GstTagList> AttributesToTags(const AttributeList& attributes)
{
    static const std::pair<const char*, const char*> kMap[] = {
        {"Author", GST_TAG_ARTIST},
        {"Title", GST_TAG_TITLE},
        {"Description", GST_TAG_COMMENT},
    };
    GstPtr<GstTagList> tags = Adopt(gst_tag_list_new_empty());
    for (const auto& [name, value] : attributes) {
        for (const auto& [attribute, tag] : kMap) {
            // Names must match exactly, case included; an empty value adds no tag, so the list can
            // come back empty.
            if (name == attribute && !value.empty())
                gst_tag_list_add(tags.get(), GST_TAG_MERGE_REPLACE, tag, value.c_str(), nullptr);
        }
    }
    return tags;
}

} // namespace korvo
