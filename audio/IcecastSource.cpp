/*
 * Turns an Icecast URL into a checked target and back, writes the HTTP head that offers a stream
 * to the server, and judges the server's reply. The target links these steps: parsing limits the
 * characters of its host and mount, so the request can put both into its lines as they are. The
 * password travels apart from the target and joins the user name only in the request. Nothing here
 * touches a socket or keeps state: the caller sends the request and passes in the reply bytes
 * gathered so far.
 */
#include "audio/IcecastSource.h"

#include "audio/HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace korvo {
namespace {

std::string Base64(std::string_view in)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size, not i < size - 2, because the unsigned subtraction would wrap for
    // inputs shorter than two bytes.
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16 |
                           static_cast<unsigned char>(in[i + 1]) << 8 | static_cast<unsigned char>(in[i + 2]);
        out += {kDigits[v >> 18 & 63], kDigits[v >> 12 & 63], kDigits[v >> 6 & 63], kDigits[v & 63]};
    }
    // 4 input bytes leave i at 3, so i + 1 equals the size and the last byte gives two digits and
    // "=="; 5 bytes leave two over, giving three digits and one "=". For a multiple of three, or
    // empty input, neither test holds.
    if (i + 1 == in.size()) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16;
        out += {kDigits[v >> 18 & 63], kDigits[v >> 12 & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16 | static_cast<unsigned char>(in[i + 1])
                                                                         << 8;
        out += {kDigits[v >> 18 & 63], kDigits[v >> 12 & 63], kDigits[v >> 6 & 63], '='};
    }
    return out;
}

bool IsHostText(std::string_view host)
{
    // Colons and brackets pass for the sake of IPv6 addresses; spaces and line breaks do not, so
    // the host cannot split a request line.
    return !host.empty() && std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}

bool IsMountText(std::string_view mount)
{
    // A bare "/" is refused, as it names no mount.
    return mount.size() > 1 && mount[0] == '/' &&
           std::all_of(mount.begin(), mount.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_';
           });
}

// Header values come from the station's name: no line break may end the
// header early.
std::string HeaderValue(std::string_view text)
{
    std::string out;
    // Bytes from 0x80 up pass unchanged, so UTF-8 names survive; a CR LF pair becomes two spaces.
    for (unsigned char c : text)
        out += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
    return out;
}

} // namespace

bool ParseIcecastUrl(std::string_view url, IcecastTarget& target, std::string& error)
{
    // Filled on the side and copied out only at the end, so a refused URL leaves the caller's
    // target as it was.
    IcecastTarget parsed;
    std::string_view rest;
    if (url.starts_with("icecast://"))
        rest = url.substr(10);
    else if (url.starts_with("http://"))
        rest = url.substr(7);
    else {
        error = "the Icecast URL must look like icecast://source@host:8000/radio.opus";
        return false;
    }
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) {
        error = "the Icecast URL names no mount point (for example /radio.opus)";
        return false;
    }
    std::string_view authority = rest.substr(0, slash);
    const std::string_view mount = rest.substr(slash);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        const std::string_view user = authority.substr(0, at);
        if (user.find(':') != std::string_view::npos) {
            error = "the Icecast URL must not hold the password; korvoctl asks for it, or reads it from "
                    "standard input or KORVO_ICECAST_PASSWORD";
            return false;
        }
        if (user.empty()) {
            error = "the Icecast URL has an empty user name";
            return false;
        }
        parsed.user = user;
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    // The last colon starts a port unless a "]" follows it: in "[::1]:8000" it does, in "[::1]" it
    // belongs to the address and the default port stays.
    const auto colon = authority.rfind(':');
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        host = authority.substr(0, colon);
        const std::string_view portText = authority.substr(colon + 1);
        int port = 0;
        for (char c : portText) {
            // The limit is tested after each digit, so the int cannot overflow: "65536" reaches
            // 6553, then 65536, and ends as -1.
            if (!std::isdigit(static_cast<unsigned char>(c)) || (port = port * 10 + (c - '0')) > 65535) {
                port = -1;
                break;
            }
        }
        if (portText.empty() || port < 1) {
            error = "the Icecast URL's port must be a number from 1 to 65535";
            return false;
        }
        parsed.port = static_cast<std::uint16_t>(port);
    }
    // Stored without brackets; IcecastUrlOf and the Host header add them again when the host holds
    // a colon.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (!IsHostText(host)) {
        error = "the Icecast URL names no usable host";
        return false;
    }
    if (!IsMountText(mount)) {
        error = "the Icecast mount point may hold only letters, digits and / . - _";
        return false;
    }
    parsed.host = host;
    parsed.mount = mount;
    parsed.format = mount.ends_with(".mp3") ? LiveFormat::Mp3 : LiveFormat::Opus;
    target = parsed;
    return true;
}

std::string IcecastUrlOf(const IcecastTarget& target)
{
    const bool v6 = target.host.find(':') != std::string::npos;
    return "icecast://" + target.user + "@" + (v6 ? "[" + target.host + "]" : target.host) + ":" +
           std::to_string(target.port) + target.mount;
}

std::string IcecastSourceRequest(const IcecastTarget& target, const std::string& password,
                                 std::string_view stationName)
{
    const bool v6 = target.host.find(':') != std::string::npos;
    std::string request = "PUT " + target.mount + " HTTP/1.1\r\n";
    request +=
        "Host: " + (v6 ? "[" + target.host + "]" : target.host) + ":" + std::to_string(target.port) + "\r\n";
    // Basic authentication splits at the first colon, so the password may hold colons but the user
    // name may not, which ParseIcecastUrl ensures.
    request += "Authorization: Basic " + Base64(target.user + ":" + password) + "\r\n";
    request += "User-Agent: Korvo\r\n";
    request += "Content-Type: " + std::string(LiveContentTypeOf(target.format)) + "\r\n";
    request += "Ice-Public: 0\r\n";
    request += "Ice-Name: " + HeaderValue(stationName.empty() ? "Korvo radio" : stationName) + "\r\n";
    // Lets the server accept or refuse before any audio is sent.
    request += "Expect: 100-continue\r\n\r\n";
    return request;
}

IcecastAnswer ReadIcecastAnswer(std::string_view received)
{
    // Stays Incomplete until the blank line has arrived, so the caller can ask again with more
    // bytes; the size limit ends that for a server that never sends one.
    IcecastAnswer answer;
    const auto end = received.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        if (received.size() > kMaxRequestHead) {
            answer.state = IcecastAnswer::State::Refused;
            answer.reason = "the server's answer is not HTTP (is it an Icecast server?)";
        }
        return answer;
    }
    const std::string_view line = received.substr(0, received.find("\r\n"));
    // From here on each early return is a refusal; only 100 and 200 change the state.
    answer.state = IcecastAnswer::State::Refused;
    // "HTTP/1.1 200" is 12 characters: the space at index 8, the code at 9 to 11. The length is
    // tested first, so the index stays in range.
    if (!line.starts_with("HTTP/1.") || line.size() < 12 || line[8] != ' ') {
        answer.reason = "the server's answer is not HTTP (is it an Icecast server?)";
        return answer;
    }
    for (char c : line.substr(9, 3)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            answer.reason = "the server's answer is not HTTP (is it an Icecast server?)";
            return answer;
        }
        answer.status = answer.status * 10 + (c - '0');
    }
    switch (answer.status) {
    case 100:
    case 200:
        answer.state = IcecastAnswer::State::Accepted;
        answer.reason.clear();
        break;
    case 401:
        answer.reason = "the Icecast server refused the user name or password";
        break;
    case 403:
        answer.reason =
            "the Icecast server refused the mount point (in use by another source, or not allowed)";
        break;
    case 404:
    case 405:
    case 501:
        answer.reason = "the server does not take sources on this mount (is it an Icecast server?)";
        break;
    default:
        answer.reason = "the Icecast server answered " + std::to_string(answer.status);
        break;
    }
    return answer;
}

} // namespace korvo
