/*
 * Turns a parsed request into the one route the server's ReadRequest switches on. The method is
 * checked first, then the target, and the Accept header matters only for "/", where browsers and
 * players share an address. Everything here works on its arguments alone and keeps no state.
 */
#include "audio/BroadcastRoute.h"

#include "audio/HttpRequest.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace korvo {
namespace {

// The result is a view into the caller's text, so it lives no longer than that text.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    // Taking unsigned char keeps bytes above 127 from reaching tolower as negative values, which
    // is undefined.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// False for a media range marked "q=0" (refused), true otherwise.
bool QualityAboveZero(std::string_view parameters)
{
    while (!parameters.empty()) {
        const auto semicolon = parameters.find(';');
        const std::string parameter = Lower(Trim(parameters.substr(0, semicolon)));
        if (parameter.starts_with("q=")) {
            const std::string value = parameter.substr(2);
            // Any character besides "0" and "." counts as above zero: "0.000" is refused, "0.5"
            // passes. An empty value is refused too.
            return !value.empty() && value.find_first_not_of("0.") != std::string::npos;
        }
        // Without this exit npos + 1 would wrap to 0, nothing would be removed and the loop would
        // never end.
        if (semicolon == std::string_view::npos)
            break;
        parameters.remove_prefix(semicolon + 1);
    }
    return true;
}

} // namespace

bool AcceptsHtml(std::string_view accept)
{
    while (!accept.empty()) {
        const auto comma = accept.find(',');
        const std::string_view range = accept.substr(0, comma);
        const auto semicolon = range.find(';');
        const std::string type = Lower(Trim(range.substr(0, semicolon)));
        // A refused HTML type does not end the search: "text/html;q=0, application/xhtml+xml"
        // still returns true through its second range.
        if ((type == "text/html" || type == "application/xhtml+xml") &&
            QualityAboveZero(semicolon == std::string_view::npos ? std::string_view()
                                                                 : range.substr(semicolon + 1)))
            return true;
        if (comma == std::string_view::npos)
            break;
        accept.remove_prefix(comma + 1);
    }
    return false;
}

BroadcastRoute BroadcastRouteFor(const HttpRequest& request)
{
    if (request.method != "GET" && request.method != "HEAD")
        return BroadcastRoute::MethodNotAllowed;
    const std::string& path = request.target;
    // Targets are compared whole and case-sensitively, so "/live.mp3/" ends as NotFound.
    if (path == "/")
        return AcceptsHtml(request.accept) ? BroadcastRoute::Page : BroadcastRoute::WmaStream;
    if (path == "/live.opus")
        return BroadcastRoute::OpusStream;
    if (path == "/live.mp3")
        return BroadcastRoute::Mp3Stream;
    if (path == "/listen.css")
        return BroadcastRoute::PageStyle;
    if (path == "/listen.js")
        return BroadcastRoute::PageScript;
    if (path == "/status.json")
        return BroadcastRoute::Status;
    if (path == "/events")
        return BroadcastRoute::Events;
    return BroadcastRoute::NotFound;
}

} // namespace korvo
