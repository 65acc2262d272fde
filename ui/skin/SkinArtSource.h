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
    // The same picture drawn at twice its size, or a null image.
    virtual QImage SharpImage(int /*number*/) const { return {}; }
};

} // namespace korvo
