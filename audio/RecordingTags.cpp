#include "audio/RecordingTags.h"

#include <string_view>

namespace korvo {
namespace {

void AddStation(GstTagList* tags, const std::string& station)
{
    const std::string comment = std::string(kStationCommentKey) + "=" + station;
    gst_tag_list_add(tags, GST_TAG_MERGE_REPLACE, GST_TAG_EXTENDED_COMMENT, comment.c_str(), nullptr);
    gst_tag_list_add(tags, GST_TAG_MERGE_REPLACE, GST_TAG_ORGANIZATION, station.c_str(), nullptr);
}

void AddDate(GstTagList* tags, const std::string& iso)
{
    GstDateTime* when = gst_date_time_new_from_iso8601_string(iso.c_str());
    if (!when)
        return;
    gst_tag_list_add(tags, GST_TAG_MERGE_REPLACE, GST_TAG_DATE_TIME, when, nullptr);
    gst_date_time_unref(when);
}

} // namespace

GstPtr<GstTagList> RecordingTags(const AttributeList& attributes)
{
    static const std::pair<std::string_view, const char*> kPlain[] = {
        {"Author", GST_TAG_ARTIST},
        {"Title", GST_TAG_TITLE},
        {"Description", GST_TAG_COMMENT},
    };
    GstPtr<GstTagList> tags = Adopt(gst_tag_list_new_empty());
    for (const auto& [name, value] : attributes) {
        if (value.empty())
            continue;
        for (const auto& [attribute, tag] : kPlain) {
            if (name == attribute)
                gst_tag_list_add(tags.get(), GST_TAG_MERGE_REPLACE, tag, value.c_str(), nullptr);
        }
        if (name == "Station")
            AddStation(tags.get(), value);
        else if (name == "Date")
            AddDate(tags.get(), value);
    }
    return tags;
}

} // namespace korvo
