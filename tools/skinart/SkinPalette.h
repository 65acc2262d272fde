#pragma once

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

namespace korvo::skinart {

// The faceplate material of one colour scheme.
struct SkinScheme {
    QString name;
    QColor base;
    QColor highlight;
    QColor engraving;
};

// The colours of the skin, read from res/skin/schemes.json: the scheme-independent
// parts (dial, buttons, needle) and the six faceplates.
struct SkinPalette {
    QColor dial;
    QColor dialInk;
    QColor recordGlow;
    QColor needle;
    QColor buttonCap;
    QColor buttonCapLight;
    QColor buttonCapShade;
    QColor bezel;
    QColor glyph;
    QColor well;
    std::vector<SkinScheme> schemes;

    // nullopt, with the reason in `error`, when the file is missing or incomplete.
    static std::optional<SkinPalette> Load(const QString& path, QString* error);
};

} // namespace korvo::skinart
