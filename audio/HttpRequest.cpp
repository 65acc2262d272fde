/*
 * Reads the head of a listener's HTTP request and composes the heads and error bodies sent back.
 * ParseHttpRequest takes all bytes received so far and starts from the beginning on each call, so
 * a caller repeats it with a longer buffer while the state is Incomplete. It hands the first line
 * to ParseRequestLine and the later ones to IsHeaderLine and KeepHeader. The response functions
 * are independent of the parser and of each other's state.
 */
#include "audio/HttpRequest.h"

#include "audio/BroadcastRoute.h"

#include <algorithm>
#include <cctype>

namespace korvo {
namespace {

// Accepts printable ASCII without separators, and at least one character. Methods and header names
// both go through here, so "Accept : x" is refused for the space before its colon.
bool IsToken(std::string_view s)
{
    static constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={} \t";
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return c > 32 && c < 127 && kSeparators.find(static_cast<char>(c)) == std::string_view::npos;
    });
}

bool IsTargetText(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return c > 32 && c < 127; });
}

// "http://host:port/path" → "/path"; "/path?query" → "/path".
std::string PathOf(std::string_view target)
{
    if (target.starts_with("http://") || target.starts_with("https://")) {
        auto slash = target.find('/', target.find("//") + 2);
        target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    }
    // Without a query or fragment this is npos, and substr then keeps the whole target.
    auto query = target.find_first_of("?#");
    return std::string(target.substr(0, query));
}

bool ParseRequestLine(std::string_view line, HttpRequest& request)
{
    // Splitting at the first and last space leaves any extra spaces inside the target, where
    // IsTargetText rejects them. If both searches find the same space, a part is missing.
    auto first = line.find(' ');
    auto last = line.rfind(' ');
    if (first == std::string_view::npos || first == last)
        return false;
    std::string_view method = line.substr(0, first);
    std::string_view target = line.substr(first + 1, last - first - 1);
    std::string_view version = line.substr(last + 1);
    if (!IsToken(method) || !IsTargetText(target))
        return false;
    if (version != "HTTP/1.0" && version != "HTTP/1.1")
        return false;
    if (target[0] != '/' && !target.starts_with("http://") && !target.starts_with("https://") &&
        target != "*")
        return false;
    request.method = method;
    request.target = target == "*" ? "*" : PathOf(target);
    request.version = version;
    return true;
}

bool IsHeaderLine(std::string_view line)
{
    auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;
    return IsToken(line.substr(0, colon));
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string_view TrimmedValue(std::string_view value)
{
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    return value;
}

// Keeps the headers the listener looks at (the first Accept).
void KeepHeader(std::string_view line, HttpRequest& request)
{
    const auto colon = line.find(':');
    // The name is compared without regard to case, and a later Accept does not replace a value
    // already kept. KeepHeader relies on IsHeaderLine having found a colon.
    if (SameNameIgnoringCase(line.substr(0, colon), "Accept") && request.accept.empty())
        request.accept = TrimmedValue(line.substr(colon + 1));
}

} // namespace

HttpRequest ParseHttpRequest(std::string_view received)
{
    HttpRequest request;
    // Lines end in CRLF; a bare LF is accepted as well, as most servers do.
    std::size_t pos = 0;
    bool first = true;
    while (true) {
        auto lf = received.find('\n', pos);
        // No complete line is left. More bytes may still finish the head, unless the limit has
        // already been passed.
        if (lf == std::string_view::npos) {
            if (received.size() > kMaxRequestHead)
                request.state = HttpRequest::State::Malformed;
            return request;
        }
        // The limit is tested per line as well, because one large read can hold the end of an
        // overlong head. A line feed at index 8191 makes 8192 bytes and passes; one at 8192 does
        // not.
        if (lf + 1 > kMaxRequestHead) {
            request.state = HttpRequest::State::Malformed;
            return request;
        }
        std::string_view line = received.substr(pos, lf - pos);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        pos = lf + 1;
        if (first && line.empty())
            continue; // stray blank lines before the request line are allowed
        if (first) {
            if (!ParseRequestLine(line, request)) {
                request.state = HttpRequest::State::Malformed;
                return request;
            }
            first = false;
            continue;
        }
        if (line.empty()) {
            request.state = HttpRequest::State::Complete;
            // `pos` is just past the blank line, so bytes from here on are not part of the head.
            request.headLength = pos;
            return request;
        }
        // A line starting with a space or tab continues the header before it. It is accepted
        // without a colon, but its text is not added to a kept Accept value.
        if (line[0] != ' ' && line[0] != '\t' && !IsHeaderLine(line)) {
            request.state = HttpRequest::State::Malformed;
            return request;
        }
        if (line[0] != ' ' && line[0] != '\t')
            KeepHeader(line, request);
    }
}

int BroadcastStatusFor(const HttpRequest& request)
{
    switch (BroadcastRouteFor(request)) {
    case BroadcastRoute::MethodNotAllowed:
        return 405;
    case BroadcastRoute::NotFound:
        return 404;
    default:
        return 200;
    }
}

namespace {

const char* ReasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

} // namespace

// The result ends after the last header line, without the blank line. The caller can add more
// headers and must then add the closing CRLF, as HttpErrorResponse does.
std::string HttpResponseHead(int status)
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) + "\r\n";
    if (status == 200)
        head += "Content-Type: audio/x-ms-wma\r\nCache-Control: no-cache\r\n";
    if (status == 405)
        head += "Allow: GET, HEAD\r\n";
    head += "Connection: close\r\n";
    return head;
}

std::string HttpOkHead(std::string_view contentType, long long contentLength, std::string_view extra)
{
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: ";
    head += contentType;
    head += "\r\nCache-Control: no-cache\r\n";
    // Zero is a real length and gets its header; only negative values leave it out.
    if (contentLength >= 0)
        head += "Content-Length: " + std::to_string(contentLength) + "\r\n";
    head += extra;
    head += "Connection: close\r\n";
    return head;
}

std::string HttpErrorResponse(int status)
{
    // The body repeats the status line's text: for 404 it is "404 Not Found" and a line feed, 14
    // bytes, which is the stated Content-Length.
    std::string body = std::to_string(status) + " " + ReasonOf(status) + "\n";
    return HttpResponseHead(status) +
           "Content-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace korvo
