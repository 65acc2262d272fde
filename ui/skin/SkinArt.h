#pragma once

#include "ui/skin/SkinArtSource.h"

#include <QImage>

namespace korvo {

// The art loader every skinned widget uses. Pictures and masks are addressed
// by number; the program's art lives in the Qt resource ":/skin/<number>.png".
namespace SkinArt {

// The picture with this number as a 32-bit RGB image; a null image for
// number 0 or a number that does not exist.
QImage LoadPicture(int number);

// The mask with this number as a 1-bit image in which color index 1 (white)
// marks the control's pixels and 0 (black) the pixels through which the
// window background shows; a null image for 0 or a missing number. A mask
// stored in colour is thresholded at half brightness.
QImage LoadMask(int number);

// The picture drawn at twice its size ("<number>@2x.png"), as a 32-bit RGB
// image with a device pixel ratio of 2, so it paints at the picture's size
// with one of its pixels on each device pixel of a display that scales by
// two (and reduced, not enlarged, on one that scales by 1.5); a null image
// where there is none, or while no screen scales by 1.5 or more (then
// nothing would paint it). The backgrounds are also drawn at three times
// their size (scale 3), for the large look, which stretches them by about
// 1.5, on such a display.
QImage LoadSharpPicture(int number, int scale = 2);
// The mask drawn at twice its size, as LoadMask reads it.
QImage LoadSharpMask(int number);

// Which of a picture and its sharp copy to paint on a device with
// `devicePixelRatio` device pixels per pixel: the sharp copy from 1.5 on,
// where there is one.
const QImage& ForDevice(const QImage& picture, const QImage& sharp, qreal devicePixelRatio);

// The source the loader reads; nullptr restores the compiled-in resources.
// The source must outlive its use.
void SetSource(const SkinArtSource* source);
const SkinArtSource& Source();

} // namespace SkinArt

// Puts a source in place for as long as it lives (tests), then restores the
// one before.
class ScopedSkinArtSource {
public:
    explicit ScopedSkinArtSource(const SkinArtSource& source);
    ~ScopedSkinArtSource();
    ScopedSkinArtSource(const ScopedSkinArtSource&) = delete;
    ScopedSkinArtSource& operator=(const ScopedSkinArtSource&) = delete;

private:
    const SkinArtSource* previous_;
};

} // namespace korvo
