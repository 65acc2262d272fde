#pragma once

#include "tools/skinart/SkinPalette.h"
#include "ui/skin/ArtTable.h"

#include <QImage>

namespace korvo::skinart {

// A window as a person sees it: the scheme's background (stretched by the window's
// factors in the large look) with every control's picture at its place through its
// mask, sample texts in the labels and lists. Used to judge the art and for the about
// picture; the real windows are built by the program.
QImage ComposeWindow(SkinWindow window, int scheme, ArtLook look, const SkinPalette& palette);

} // namespace korvo::skinart
