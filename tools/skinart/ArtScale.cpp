#include "tools/skinart/ArtScale.h"

namespace korvo::skinart {
namespace {

int gScale = 1; // the generator draws on one thread

} // namespace

int ArtScale()
{
    return gScale;
}

ScopedArtScale::ScopedArtScale(int scale) : previous_(gScale)
{
    gScale = scale;
}

ScopedArtScale::~ScopedArtScale()
{
    gScale = previous_;
}

} // namespace korvo::skinart
