#pragma once

namespace korvo::skinart {

// How many pixels of the written picture each pixel of the art's size gets:
// 1 for the art the windows are laid out in, 2 for the sharp copy a display
// that scales by 1.5 or more paints instead of enlarging the first. The
// painters draw in the art's own coordinates and size their images by it.
int ArtScale();

// Draws at `scale` for as long as it lives, then as before.
class ScopedArtScale {
public:
    explicit ScopedArtScale(int scale);
    ~ScopedArtScale();
    ScopedArtScale(const ScopedArtScale&) = delete;
    ScopedArtScale& operator=(const ScopedArtScale&) = delete;

private:
    int previous_;
};

} // namespace korvo::skinart
