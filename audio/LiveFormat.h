#pragma once

#include <cstddef>
#include <string_view>

namespace korvo {

// The open stream formats the broadcast serves beside its WMA stream, each
// at a path of its own.
enum class LiveFormat { Opus, Mp3 };

inline constexpr LiveFormat kLiveFormats[] = {LiveFormat::Opus, LiveFormat::Mp3};
inline constexpr std::size_t kLiveFormatCount = 2;

inline constexpr std::size_t IndexOf(LiveFormat format)
{
    return static_cast<std::size_t>(format);
}

// "/live.opus", "/live.mp3".
constexpr std::string_view LivePathOf(LiveFormat format)
{
    return format == LiveFormat::Opus ? "/live.opus" : "/live.mp3";
}

// The response's Content-Type: Ogg Opus, MPEG audio layer III.
constexpr std::string_view LiveContentTypeOf(LiveFormat format)
{
    return format == LiveFormat::Opus ? "audio/ogg" : "audio/mpeg";
}

} // namespace korvo
