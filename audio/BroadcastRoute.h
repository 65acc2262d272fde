#pragma once

#include <string_view>

namespace korvo {

struct HttpRequest;

// What the broadcast port serves for a request.
enum class BroadcastRoute {
    WmaStream,  // "/" for players: the stream every earlier client gets
    OpusStream, // "/live.opus"
    Mp3Stream,  // "/live.mp3"
    Page,       // "/" for browsers: the listening page
    PageStyle,  // "/listen.css"
    PageScript, // "/listen.js"
    Status,     // "/status.json"
    Events,     // "/events": the status as Server-Sent Events
    NotFound,
    MethodNotAllowed,
};

// Only GET and HEAD are served. A request for "/" gets the listening page
// when its Accept header names HTML (every browser's navigation does; media
// players ask for "*/*" or send none), else the WMA stream.
BroadcastRoute BroadcastRouteFor(const HttpRequest& request);

// True when the Accept header value lists an HTML type with a quality above
// zero ("text/html", "application/xhtml+xml"); wildcards do not count.
bool AcceptsHtml(std::string_view accept);

} // namespace korvo
