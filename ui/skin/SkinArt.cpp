/*
 * Turns a picture number into an image ready to paint: the request goes to the source in place,
 * and the answer is converted to RGB32 or thresholded to one bit. A null image passes through
 * unchanged, so callers test isNull() to learn that a load failed. Nothing loaded is kept here;
 * each call asks the source again.
 */
#include "ui/skin/SkinArt.h"

#include <QGuiApplication>
#include <QString>

namespace korvo {
namespace {

// The art compiled into the program as ":/skin/<number>.png".
class ResourceSkinArt final : public SkinArtSource {
public:
    QImage Image(int number) const override { return QImage(QStringLiteral(":/skin/%1.png").arg(number)); }
    QImage SharpImage(int number, int scale) const override
    {
        return QImage(QStringLiteral(":/skin/%1@%2x.png").arg(number).arg(scale));
    }
};

const SkinArtSource* gSource = nullptr;

const ResourceSkinArt& Resources()
{
    static const ResourceSkinArt resources;
    return resources;
}

// Both tests must pass, so a transparent white pixel counts as outside. qGray weighs the channels:
// pure red gives 255 * 11 / 32 = 87 and falls outside too.
bool Inside(QRgb pixel)
{
    return qAlpha(pixel) >= 128 && qGray(pixel) >= 128;
}

QImage ToMono(const QImage& image)
{
    QImage mono(image.size(), QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            mono.setPixel(x, y, Inside(line[x]) ? 1 : 0);
    }
    return mono;
}

QImage LoadRaw(int number)
{
    if (number <= 0)
        return {};
    return SkinArt::Source().Image(number);
}

// Whether any screen has 1.5 device pixels per pixel or more: only then does
// a sharp copy get painted, so only then is it worth decoding.
bool AnyScreenScales()
{
    return qGuiApp && qGuiApp->devicePixelRatio() >= 1.5;
}

QImage LoadSharpRaw(int number, int scale)
{
    if (number <= 0 || !AnyScreenScales())
        return {};
    return SkinArt::Source().SharpImage(number, scale);
}

// With a ratio of 2, a 200 x 100 image has a device-independent size of 100 x 50, the size of the
// plain picture.
QImage Sharp(QImage image, int scale)
{
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace

namespace SkinArt {

QImage LoadPicture(int number)
{
    const QImage image = LoadRaw(number);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

QImage LoadMask(int number)
{
    const QImage image = LoadRaw(number);
    return image.isNull() ? image : ToMono(image);
}

QImage LoadSharpPicture(int number, int scale)
{
    const QImage image = LoadSharpRaw(number, scale);
    return image.isNull() ? image : Sharp(image.convertToFormat(QImage::Format_RGB32), scale);
}

QImage LoadSharpMask(int number)
{
    const QImage image = LoadSharpRaw(number, 2);
    return image.isNull() ? image : Sharp(ToMono(image), 2);
}

// Returns a reference to one of its arguments, so both must outlive the result; a caller can
// compare addresses to learn which was chosen.
const QImage& ForDevice(const QImage& picture, const QImage& sharp, qreal devicePixelRatio)
{
    return devicePixelRatio >= 1.5 && !sharp.isNull() ? sharp : picture;
}

void SetSource(const SkinArtSource* source)
{
    gSource = source;
}

const SkinArtSource& Source()
{
    return gSource ? *gSource : Resources();
}

} // namespace SkinArt

// The old pointer is saved before SetSource overwrites it. Nested scopes must end in reverse
// order, or a destructor can put back a source that is already gone.
ScopedSkinArtSource::ScopedSkinArtSource(const SkinArtSource& source) : previous_(gSource)
{
    SkinArt::SetSource(&source);
}

ScopedSkinArtSource::~ScopedSkinArtSource()
{
    SkinArt::SetSource(previous_);
}

} // namespace korvo
