/*
 * Turns a recording's attributes into a GStreamer tag list for the encoders and writers.
 * RecordingTags walks the attributes once: three names map straight to a tag through a table,
 * while the station and the date go through helpers that build their own values. Values are added
 * in replace mode, so of several attributes with one name the last usable one stays.
 */
#include "audio/RecordingTags.h"

#include <cstdio>
#include <string_view>

namespace korvo {
namespace {

void AddStation(GstTagList* tags, const std::string& station)
{
    const std::string comment = std::string(kStationCommentKey) + "=" + station;
    gst_tag_list_add(tags, GST_TAG_MERGE_REPLACE, GST_TAG_EXTENDED_COMMENT, comment.c_str(), nullptr);
    gst_tag_list_add(tags, GST_TAG_MERGE_REPLACE, GST_TAG_ORGANIZATION, station.c_str(), nullptr);
}

// The recorders give the local time without a zone ("2027-01-03T09:30:00"):
// it is taken as local time, so the tag carries the zone it was heard in.
void AddDate(GstTagList* tags, const std::string& iso)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char end = 0;
    // The extra %c catches trailing text: a plain date and time fills six fields, while
    // 2027-01-03T09:30:00Z fills seven and is refused.
    if (std::sscanf(iso.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second,
                    &end) != 6 ||
        month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return;
    // The ranges above let 31 February through; GStreamer returns null for it.
    GstDateTime* when = gst_date_time_new_local_time(year, month, day, hour, minute, second);
    if (!when)
        return;
    gst_tag_list_add(tags, GST_TAG_MERGE_REPLACE, GST_TAG_DATE_TIME, when, nullptr);
    // The list holds its own reference, so this one is dropped.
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
