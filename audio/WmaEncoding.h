#pragma once

#include "audio/CodecFormat.h"
#include "audio/GstPtr.h"

#include <gst/gst.h>
#include <string>
#include <utility>
#include <vector>

namespace korvo {

// Our WMA codec: the encoder settings it offers, in its own order (highest
// quality first), and the description it gives each of them.
const std::vector<WmaConfig>& WmaCodecConfigs();

// "%3d kbps, %d kHz, %s CBR": " 96 kbps, 44 kHz, stereo CBR".
std::string DescribeWmaConfig(const WmaConfig& config);

// Name and value pairs of the recording's text attributes, newest first.
using AttributeList = std::vector<std::pair<std::string, std::string>>;

// The ASF tags for the attributes a WMA header carries: "Author" becomes the
// artist, "Title" the title, "Description" the comment. Other names are not
// written. Never null.
GstPtr<GstTagList> AttributesToTags(const AttributeList& attributes);

} // namespace korvo
