#include "apps/DemoOptions.h"

#include "apps/DemoScript.h"
#include "ui/main/MainDlg.h"

#include <QCommandLineParser>
#include <cstdio>

namespace korvo {

std::optional<StartOptions> ParseDemoOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Korvo on the simulated receiver."));
    parser.addHelpOption();
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"), QStringLiteral("Write a PNG of the main window once shown, then end."),
        QStringLiteral("file"));
    const QCommandLineOption large(QStringLiteral("large"), QStringLiteral("Use the large look."));
    const QCommandLineOption scheme(QStringLiteral("scheme"), QStringLiteral("Colour scheme 0-5."),
                                    QStringLiteral("n"));
    const QCommandLineOption script(QStringLiteral("script"),
                                    QStringLiteral("Tune, seek, record ten seconds, take a screenshot "
                                                   "into the given file and end."),
                                    QStringLiteral("file"));
    const QCommandLineOption timeShift(
        QStringLiteral("time-shift"),
        QStringLiteral("Turn time shift on and open its panel under the window."));
    const QCommandLineOption equalizer(
        QStringLiteral("equalizer"),
        QStringLiteral("Turn the equaliser on (Music) and open its panel under the window."));
    const QCommandLineOption preferences(QStringLiteral("preferences"),
                                         QStringLiteral("Open the preferences dialog once shown."));
    parser.addOptions({screenshot, large, scheme, script, timeShift, equalizer, preferences});
    parser.process(arguments); // --help and unknown options end the program here

    StartOptions options;
    options.screenshotFile = parser.value(screenshot);
    if (parser.isSet(large))
        options.largeGui = true;
    if (parser.isSet(scheme)) {
        bool ok = false;
        const int value = parser.value(scheme).toInt(&ok);
        if (!ok || value < 0 || value > 5) {
            std::fprintf(stderr, "--scheme takes a number from 0 to 5\n");
            return std::nullopt;
        }
        options.colorScheme = value;
    }
    options.timeShiftPanel = parser.isSet(timeShift);
    options.equalizerPanel = parser.isSet(equalizer);
    if (parser.isSet(script))
        options.onShown = MakeDemoScript(parser.value(script));
    else if (parser.isSet(preferences))
        options.onShown = [](CMainDlg& window) { window.OnPreferences(); };
    return options;
}

} // namespace korvo
