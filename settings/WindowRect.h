#pragma once

#include <cstdint>

namespace korvo {

// A window rectangle in screen pixels, as the window state stores it.
struct WindowRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

} // namespace korvo
