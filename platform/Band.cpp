/*
 * Translates between band numbers and names through one table, and answers range questions from
 * GetBandRange.
 */
#include "platform/Band.h"

#include <strings.h>

namespace korvo {

namespace {
// Order must follow the Band values, because FindBand's index is cast straight to Band.
constexpr const char* kBandNames[] = {"FM", "MW", "LW", "SW", "AM"};
constexpr int kBandCount = 5;
} // namespace

const char* GetBandName(int band)
{
    return (band >= 0 && band < kBandCount) ? kBandNames[band] : "";
}

namespace {

int FindBand(const std::string& name)
{
    // "fm" gives 0, while "FM1" fails the size test and gives -1.
    for (int b = 0; b < kBandCount; ++b) {
        // Byte-wise comparison: a name with an embedded NUL matches nothing.
        if (name.size() == 2 && ::strncasecmp(name.c_str(), kBandNames[b], 2) == 0)
            return b;
    }
    return -1;
}

} // namespace

Band ParseBandName(const std::string& name)
{
    const int band = FindBand(name);
    // Unknown names become FM here; IsBandName tells them apart from a real "FM".
    return band < 0 ? kBandFM : static_cast<Band>(band);
}

bool IsBandName(const std::string& name)
{
    return FindBand(name) >= 0;
}

int BandMinKHz(Band band)
{
    return GetBandRange(band).minKHz;
}

int BandMaxKHz(Band band)
{
    return GetBandRange(band).maxKHz;
}

int BandDefaultKHz(Band band)
{
    return GetBandRange(band).defaultKHz;
}

bool IsInBand(Band band, int kHz)
{
    return GetBandRange(band).Contains(kHz);
}

} // namespace korvo
