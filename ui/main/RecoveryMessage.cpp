/*
 * Builds the recovery notice as one sentence, with the length put into clock form by a local
 * helper.
 */
#include "ui/main/RecoveryMessage.h"

#include <cmath>
#include <cstdio>

namespace korvo {
namespace {

std::string LengthText(double seconds)
{
    // Negative and NaN lengths fail the comparison and count as 0; 3725.4 rounds to 3725 and reads
    // 1:02:05.
    const long long whole = seconds > 0 ? std::llround(seconds) : 0;
    const long long h = whole / 3600, m = whole / 60 % 60, s = whole % 60;
    char text[32];
    if (h > 0)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", h, m, s);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", m, s);
    return text;
}

} // namespace

std::string RecoveredRecordingMessage(const std::string& path, double seconds)
{
    return "Recovered the recording that was cut off when Korvo last stopped: " + path + " (" +
           LengthText(seconds) + ").";
}

} // namespace korvo
