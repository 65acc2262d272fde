#pragma once

#include "audio/LiveFormat.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvo {

// Where the Icecast relay sends its stream: a source mount of an Icecast
// server. The password is never part of it (nor of the URL it comes from).
struct IcecastTarget {
    std::string host;
    std::uint16_t port = 8000;
    std::string mount; // "/radio.opus"
    std::string user = "source";
    LiveFormat format = LiveFormat::Opus;

    bool operator==(const IcecastTarget&) const = default;
};

// Reads "icecast://[user@]host[:port]/mount" (also "http://"); the format is
// MP3 for a mount ending in ".mp3", else Ogg Opus. False with a reason in
// `error` for anything else: a URL that holds a password is refused, so it
// never lands in a shell history, a process list or a settings file.
bool ParseIcecastUrl(std::string_view url, IcecastTarget& target, std::string& error);
// The URL of `target` as ParseIcecastUrl reads it (no password).
std::string IcecastUrlOf(const IcecastTarget& target);

// The source client's request: HTTP PUT of the mount with Basic
// authentication and the stream's type; the audio follows the blank line.
std::string IcecastSourceRequest(const IcecastTarget& target, const std::string& password,
                                 std::string_view stationName);

// What the server answered the source request with.
struct IcecastAnswer {
    enum class State { Incomplete, Accepted, Refused };
    State state = State::Incomplete;
    int status = 0;
    std::string reason; // for Refused: a sentence a person understands
};
IcecastAnswer ReadIcecastAnswer(std::string_view received);

// The waits between the relay's connection attempts: 0.5 s after the first
// failure, doubling up to kMax, back to the start once a connection held.
class ReconnectBackoff {
public:
    static constexpr std::chrono::milliseconds kFirst{500};
    static constexpr std::chrono::milliseconds kMax{4000};

    std::chrono::milliseconds Next()
    {
        const auto wait = next_;
        next_ = std::min(next_ * 2, kMax);
        return wait;
    }
    void Reset() { next_ = kFirst; }

private:
    std::chrono::milliseconds next_ = kFirst;
};

} // namespace korvo
