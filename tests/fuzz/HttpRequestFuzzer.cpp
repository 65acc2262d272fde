// Feeds any bytes to the broadcast listener's request parser as what a
// client has sent so far. Besides the sanitizers' checks: a complete head
// is complete exactly at its length and not a byte earlier, it fits the
// limit, only what the parser accepted reaches the status and the
// response, the route agrees with the status, and the bytes as a station
// name give a status whose JSON holds no raw markup or control character.
#include "audio/BroadcastRoute.h"
#include "audio/HttpRequest.h"
#include "audio/ListeningPage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using korvo::HttpRequest;

bool SameRequest(const HttpRequest& a, const HttpRequest& b)
{
    return a.state == b.state && a.method == b.method && a.target == b.target && a.version == b.version &&
           a.headLength == b.headLength;
}

void CheckComplete(std::string_view received, const HttpRequest& request)
{
    if (request.headLength == 0 || request.headLength > received.size() ||
        request.headLength > korvo::kMaxRequestHead)
        std::abort();
    if (request.version != "HTTP/1.0" && request.version != "HTTP/1.1")
        std::abort();
    if (request.method.empty() || request.target.empty())
        std::abort();
    if (!SameRequest(korvo::ParseHttpRequest(received.substr(0, request.headLength)), request))
        std::abort();
    if (korvo::ParseHttpRequest(received.substr(0, request.headLength - 1)).state !=
        HttpRequest::State::Incomplete)
        std::abort();
    const int status = korvo::BroadcastStatusFor(request);
    if (status != 200 && status != 404 && status != 405)
        std::abort();
    const korvo::BroadcastRoute route = korvo::BroadcastRouteFor(request);
    if ((route == korvo::BroadcastRoute::NotFound) != (status == 404) ||
        (route == korvo::BroadcastRoute::MethodNotAllowed) != (status == 405))
        std::abort();
    if (route == korvo::BroadcastRoute::Page && !korvo::AcceptsHtml(request.accept))
        std::abort();
    if (korvo::HttpResponseHead(status).empty())
        std::abort();
}

void CheckStatusJson(std::string_view text)
{
    const std::string json = korvo::StatusJson({std::string(text), "", ""});
    for (unsigned char c : json) {
        if (c < 0x20 || c == '<' || c == '>' || c == '&')
            std::abort();
    }
    const std::string event = korvo::StatusEvent({std::string(text), "", ""});
    if (event.find("\n\n") + 2 != event.size())
        std::abort(); // one event, ended once
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view received(reinterpret_cast<const char*>(data), size);
    CheckStatusJson(received);
    const HttpRequest request = korvo::ParseHttpRequest(received);
    switch (request.state) {
    case HttpRequest::State::Complete:
        CheckComplete(received, request);
        break;
    case HttpRequest::State::Incomplete:
        if (size > korvo::kMaxRequestHead)
            std::abort();
        break;
    case HttpRequest::State::Malformed:
        if (korvo::HttpErrorResponse(400).empty())
            std::abort();
        break;
    }
    return 0;
}
