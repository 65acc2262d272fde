#pragma once

#include <QImage>

namespace korvo {

// Where the skin's pictures come from, by number. The program reads the
// compiled-in resources; tests put small pictures of their own in its place.
class SkinArtSource {
public:
    virtual ~SkinArtSource() = default;
    // The picture with this number, or a null image when there is none.
    virtual QImage Image(int number) const = 0;
    // The same picture drawn at `scale` (2, or 3 for the backgrounds) times
    // its size, or a null image.
    virtual QImage SharpImage(int /*number*/, int /*scale*/) const { return {}; }
};

} // namespace korvo
