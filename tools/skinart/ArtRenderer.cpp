/*
 * Sends an art table entry to the painter for its kind, passing on just the fields that painter
 * needs.
 */
#include "tools/skinart/ArtRenderer.h"

#include "tools/skinart/AboutArt.h"
#include "tools/skinart/BackgroundArt.h"
#include "tools/skinart/ButtonArt.h"
#include "tools/skinart/DialScaleArt.h"

namespace korvo::skinart {

QImage RenderArt(const ArtEntry& entry, const SkinPalette& palette)
{
    switch (entry.kind) {
    case ArtKind::Background:
        // at() throws std::out_of_range for a scheme index the palette does not have.
        return PaintBackground(entry.window, palette.schemes.at(static_cast<std::size_t>(entry.scheme)),
                               palette);
    case ArtKind::Mask:
        return PaintMask(entry.shape, QSize(entry.width, entry.height));
    case ArtKind::DialScale:
        return PaintDialScale(entry);
    case ArtKind::AboutPicture:
        return PaintAboutPicture(entry, palette);
    case ArtKind::Picture:
    case ArtKind::PressedPicture:
    case ArtKind::DisabledPicture:
    case ArtKind::Thumb:
    case ArtKind::PressedThumb:
        return PaintButtonArt(entry, palette);
    }
    // Reached only by a kind outside the cases above; the caller then gets a null image.
    return {};
}

} // namespace korvo::skinart
