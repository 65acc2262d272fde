#pragma once

#include <string>
#include <string_view>

namespace korvo {

// What the listening page shows of the receiver: the station (its preset
// name, or the frequency when it has none), the frequency with its unit, and
// the title of the recording being made (empty when none is).
struct BroadcastStatus {
    std::string station;
    std::string frequency;
    std::string recording;

    bool operator==(const BroadcastStatus&) const = default;
};

// The status as a JSON object {"station":…,"frequency":…,"recording":…};
// every string escaped, so no text of it can end the object or a page
// element.
std::string StatusJson(const BroadcastStatus& status);
// One Server-Sent Event "status" carrying StatusJson.
std::string StatusEvent(const BroadcastStatus& status);

// The security headers every page answer carries (each line ends in CRLF):
// a Content-Security-Policy that allows only this server's own script,
// style, media and event stream, and no framing.
std::string_view PageSecurityHeaders();

namespace web {
// The page's files, compiled in from res/web.
std::string_view ListenHtml();
std::string_view ListenCss();
std::string_view ListenJs();
} // namespace web

} // namespace korvo
