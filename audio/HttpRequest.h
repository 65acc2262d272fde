#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvo {

// The request head a broadcast listener sends, as far as the listener
// serves it: the request line and the end of the header block.
struct HttpRequest {
    enum class State { Incomplete, Complete, Malformed };
    State state = State::Incomplete;
    std::string method;
    std::string target;         // the path, without a query string
    std::string version;        // "HTTP/1.0" or "HTTP/1.1"
    std::string accept;         // the Accept header's value, empty without one
    std::size_t headLength = 0; // bytes up to and including the blank line
};

// The most a request head may take before the listener gives up on it.
inline constexpr std::size_t kMaxRequestHead = 8192;

// Parses what has arrived so far. Incomplete until the blank line that ends
// the head; Malformed for a bad request line or header line, a head longer
// than kMaxRequestHead, or a version other than HTTP/1.x.
HttpRequest ParseHttpRequest(std::string_view received);

// The status a broadcast listener answers a complete request with: 200 for
// GET or HEAD of a path it serves (BroadcastRouteFor), 405 for other
// methods, 404 for other paths.
int BroadcastStatusFor(const HttpRequest& request);

// A complete response head for `status` ("HTTP/1.1 200 OK", the WMA
// stream's content type for 200, a short text body for errors).
std::string HttpResponseHead(int status);
std::string HttpErrorResponse(int status);
// The head of a 200 answer with `contentType` and, for a body of known
// size, its length (-1: none, the body runs until the close). `extra` is
// more header lines, each ending in CRLF.
std::string HttpOkHead(std::string_view contentType, long long contentLength = -1,
                       std::string_view extra = {});

} // namespace korvo
