/*
 * Loads the skin's colours from a JSON file holding an object "fixed" and an array "schemes". Load
 * stops at the first problem and leaves its message in `error`, while ReadColor checks the single
 * colours. A palette that is returned therefore has a valid colour in each field and exactly
 * kColorSchemeCount schemes.
 */
#include "tools/skinart/SkinPalette.h"

#include "ui/skin/ArtTable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace korvo::skinart {
namespace {

// A missing key, a value that is not a string and a misspelt colour all end as an invalid QColor,
// so one check covers them. `color` is overwritten even on failure.
bool ReadColor(const QJsonObject& object, const char* key, QColor* color, QString* error)
{
    *color = QColor::fromString(object.value(QLatin1String(key)).toString());
    if (!color->isValid()) {
        *error = QStringLiteral("colour \"%1\" is missing or invalid").arg(QLatin1String(key));
        return false;
    }
    return true;
}

} // namespace

// `error` is written without a null check, so callers must pass a real string. It is left alone on
// success.
std::optional<SkinPalette> SkinPalette::Load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Covers both text that does not parse and valid JSON whose top level is not an object.
    if (!document.isObject()) {
        *error = QStringLiteral("%1: %2").arg(path, parseError.errorString());
        return std::nullopt;
    }
    // Without a "fixed" object this is empty, and the first read below then reports "dial" as
    // missing.
    const QJsonObject fixed = document.object().value(QLatin1String("fixed")).toObject();
    SkinPalette palette;
    // The && chain stops at the first failure, so `error` names the first bad colour in this
    // order.
    const bool fixedOk = ReadColor(fixed, "dial", &palette.dial, error) &&
                         ReadColor(fixed, "dialInk", &palette.dialInk, error) &&
                         ReadColor(fixed, "recordGlow", &palette.recordGlow, error) &&
                         ReadColor(fixed, "needle", &palette.needle, error) &&
                         ReadColor(fixed, "buttonCap", &palette.buttonCap, error) &&
                         ReadColor(fixed, "buttonCapLight", &palette.buttonCapLight, error) &&
                         ReadColor(fixed, "buttonCapShade", &palette.buttonCapShade, error) &&
                         ReadColor(fixed, "bezel", &palette.bezel, error) &&
                         ReadColor(fixed, "glyph", &palette.glyph, error) &&
                         ReadColor(fixed, "well", &palette.well, error);
    if (!fixedOk) {
        return std::nullopt;
    }
    const QJsonArray schemes = document.object().value(QLatin1String("schemes")).toArray();
    // The order in the file becomes the index in `schemes`. The name is taken as it is, without a
    // check.
    for (const QJsonValue& value : schemes) {
        const QJsonObject object = value.toObject();
        SkinScheme scheme;
        scheme.name = object.value(QLatin1String("name")).toString();
        if (!ReadColor(object, "base", &scheme.base, error) ||
            !ReadColor(object, "highlight", &scheme.highlight, error) ||
            !ReadColor(object, "engraving", &scheme.engraving, error)) {
            return std::nullopt;
        }
        palette.schemes.push_back(scheme);
    }
    // Too few and too many schemes are both refused; a file without the array arrives here with
    // none.
    if (palette.schemes.size() != static_cast<std::size_t>(kColorSchemeCount)) {
        *error = QStringLiteral("%1: expected %2 colour schemes").arg(path).arg(kColorSchemeCount);
        return std::nullopt;
    }
    return palette;
}

} // namespace korvo::skinart
