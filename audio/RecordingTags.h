#pragma once

#include "audio/GstPtr.h"
#include "audio/WmaEncoding.h"

#include <gst/gst.h>

namespace korvo {

// The tags of a recording in the open formats and WAV, from the same
// attributes a WMA header carries plus the two the recorders add:
//   "Title"       → title
//   "Author"      → artist
//   "Description" → comment
//   "Station"     → STATION (an extended comment: a Vorbis comment in FLAC
//                   and Opus, a TXXX frame in MP3) and the organization
//   "Date"        → date and time ("2027-01-03T09:30:00", local time)
// Empty values and other names are not written; a date that is not of that
// form is left out. Never null.
GstPtr<GstTagList> RecordingTags(const AttributeList& attributes);

// The name an extended comment gives the station.
inline constexpr char kStationCommentKey[] = "STATION";

} // namespace korvo
