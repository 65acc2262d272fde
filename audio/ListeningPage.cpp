#include "audio/ListeningPage.h"

#include <cstdio>

namespace korvo {
namespace {

// A JSON string literal of `text`. Besides quotes, backslashes and control
// characters, "<", ">" and "&" are escaped too, so the value stays inert
// wherever a client puts it; bytes that are not UTF-8 become U+FFFD.
std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // One UTF-8 sequence, copied whole when it is well formed.
            const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            bool valid = length > 0 && c <= 0xF4 && i + length <= text.size();
            for (std::size_t k = 1; valid && k < length; ++k)
                valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            if (valid) {
                out.append(text.substr(i, length));
                i += length - 1;
            } else {
                out += "\\ufffd";
            }
        }
    }
    return out + "\"";
}

} // namespace

std::string StatusJson(const BroadcastStatus& status)
{
    return "{\"station\":" + JsonString(status.station) + ",\"frequency\":" + JsonString(status.frequency) +
           ",\"recording\":" + JsonString(status.recording) + "}";
}

std::string StatusEvent(const BroadcastStatus& status)
{
    // The JSON holds no line break, so it is one data line.
    return "event: status\ndata: " + StatusJson(status) + "\n\n";
}

std::string_view PageSecurityHeaders()
{
    return "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; "
           "media-src 'self'; connect-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; "
           "frame-ancestors 'none'\r\n"
           "X-Content-Type-Options: nosniff\r\n"
           "Referrer-Policy: no-referrer\r\n";
}

} // namespace korvo
