// korvo-skinart: renders the skin's pictures from their sources at build time.
//
//   korvo-skinart --schemes res/skin/schemes.json --out DIR         every <number>.png and skin.qrc
//   korvo-skinart --schemes res/skin/schemes.json --contact-sheet FILE
//   korvo-skinart --schemes res/skin/schemes.json --preview DIR     composed windows, to judge the art

#include "tools/skinart/ArtRenderer.h"
#include "tools/skinart/ArtScale.h"
#include "tools/skinart/ContactSheet.h"
#include "tools/skinart/SkinPalette.h"
#include "tools/skinart/WindowPreview.h"
#include "ui/skin/ArtTable.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>

namespace {

using namespace korvo;
using namespace korvo::skinart;

// Returns the exit code 1, so a caller can report a problem and leave in one statement.
int Fail(const QString& message)
{
    std::fprintf(stderr, "korvo-skinart: %s\n", qPrintable(message));
    return 1;
}

// QSaveFile collects the data in a temporary file and puts it in place only on commit, so a failed
// write leaves an earlier picture untouched. The format is named because a device gives QImage no
// file extension to judge by; the path's own extension has no influence.
bool SavePng(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

// Writes the pictures and a resource file that addresses each by number under /skin:
// <number>.png at the art's size, <number>@2x.png drawn at twice it and, for the
// backgrounds, <number>@3x.png at three times.
int WriteArt(const SkinPalette& palette, const QString& outDir)
{
    if (!QDir().mkpath(outDir)) {
        return Fail(QStringLiteral("cannot create %1").arg(outDir));
    }
    // The resource list grows in memory along with the pictures and is saved last. If a picture
    // fails, the function returns before touching skin.qrc, though pictures already written stay.
    QString qrc;
    QTextStream stream(&qrc);
    stream << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/skin\">\n";
    for (const ArtEntry& entry : GetArtTable()) {
        // The backgrounds also at three times, for the large look's stretch.
        for (const int scale : {1, 2, 3}) {
            if (scale == 3 && entry.kind != ArtKind::Background) {
                continue;
            }
            // Sets the scale for the RenderArt call below and must stay alive until that is done.
            // It ends with each turn of the loop, so no scale leaks into the next picture.
            const ScopedArtScale drawn(scale);
            const QString name = scale == 1 ? QStringLiteral("%1.png").arg(entry.number)
                                            : QStringLiteral("%1@%2x.png").arg(entry.number).arg(scale);
            if (!SavePng(RenderArt(entry, palette), outDir + QLatin1Char('/') + name)) {
                return Fail(QStringLiteral("cannot write %1/%2").arg(outDir, name));
            }
            // The bare name is enough, because paths in a resource file are relative to the file
            // itself and both lie in the same directory.
            stream << "  <file>" << name << "</file>\n";
        }
    }
    stream << "</qresource>\n</RCC>\n";
    QSaveFile file(outDir + QStringLiteral("/skin.qrc"));
    if (!file.open(QIODevice::WriteOnly) || file.write(qrc.toUtf8()) < 0 || !file.commit()) {
        return Fail(QStringLiteral("cannot write %1/skin.qrc").arg(outDir));
    }
    return 0;
}

// Writes each window in each colour scheme and both looks, and stops at the first file that fails.
int WritePreviews(const SkinPalette& palette, const QString& outDir)
{
    if (!QDir().mkpath(outDir)) {
        return Fail(QStringLiteral("cannot create %1").arg(outDir));
    }
    const struct {
        SkinWindow window;
        const char* name;
    } windows[] = {{SkinWindow::Main, "main"},
                   {SkinWindow::RecordedDrawer, "recorded"},
                   {SkinWindow::ScheduleDrawer, "schedule"},
                   {SkinWindow::TimeShiftPanel, "timeshift"},
                   {SkinWindow::EqualizerPanel, "equalizer"}};
    for (const auto& window : windows) {
        for (int scheme = 0; scheme < kColorSchemeCount; ++scheme) {
            for (ArtLook look : {ArtLook::Normal, ArtLook::Large}) {
                // Scheme 0 of the main window gives main-0.png and main-0-large.png.
                const QString path = QStringLiteral("%1/%2-%3%4.png")
                                         .arg(outDir, QLatin1String(window.name))
                                         .arg(scheme)
                                         .arg(look == ArtLook::Large ? QStringLiteral("-large") : QString());
                if (!SavePng(ComposeWindow(window.window, scheme, look, palette), path)) {
                    return Fail(QStringLiteral("cannot write %1").arg(path));
                }
            }
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // This must happen before the application object is made, because its constructor loads the
    // platform plugin. A value the user has set is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // text needs the font database, not a display
    }
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Gives the argument that follows the first occurrence of the option. A missing option and one
    // that stands last both yield an empty string, which the code below treats as not given.
    const auto valueOf = [&args](const QString& option) {
        const qsizetype at = args.indexOf(option);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    };
    const QString schemesPath = valueOf(QStringLiteral("--schemes"));
    if (schemesPath.isEmpty()) {
        return Fail(QStringLiteral("usage: korvo-skinart --schemes FILE (--out DIR | --contact-sheet FILE | "
                                   "--preview DIR)"));
    }
    QString error;
    // Each mode needs the palette, so it is loaded before the modes are looked at, and a failed
    // load ends the program with the loader's message.
    const std::optional<SkinPalette> palette = SkinPalette::Load(schemesPath, &error);
    if (!palette) {
        return Fail(error);
    }
    // Only one mode runs per call. If several are given, --out goes before --contact-sheet and
    // that before --preview, whatever their order on the command line.
    if (const QString out = valueOf(QStringLiteral("--out")); !out.isEmpty()) {
        return WriteArt(*palette, out);
    }
    if (const QString sheet = valueOf(QStringLiteral("--contact-sheet")); !sheet.isEmpty()) {
        return SavePng(PaintContactSheet(*palette), sheet) ? 0
                                                           : Fail(QStringLiteral("cannot write ") + sheet);
    }
    if (const QString preview = valueOf(QStringLiteral("--preview")); !preview.isEmpty()) {
        return WritePreviews(*palette, preview);
    }
    return Fail(QStringLiteral("nothing to do: give --out, --contact-sheet or --preview"));
}
