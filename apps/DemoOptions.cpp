/*
 * Turns the demo's command line into the StartOptions that the application runs with. Plain
 * switches and values are copied into fields, while the options that act on the window become one
 * onShown callback, built here and run later with the window. A bad scheme number gives nullopt,
 * so the caller can end before anything is shown.
 */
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
    const QCommandLineOption drawer(QStringLiteral("drawer"),
                                    QStringLiteral("Open the schedule drawer beside the window once shown."));
    const QCommandLineOption recorded(
        QStringLiteral("recorded"), QStringLiteral("Open the recorded drawer beside the window once shown."));
    const QCommandLineOption keepRunning(
        QStringLiteral("keep-running"),
        QStringLiteral("With --screenshot: print the file's path once written and keep running until Exit "
                       "or a quit signal."));
    // The parser knows only the options added here, and process ends the program on others, so a
    // new option must join this list before it is parsed.
    parser.addOptions({screenshot, large, scheme, script, timeShift, equalizer, preferences, drawer, recorded,
                       keepRunning});
    parser.process(arguments); // --help and unknown options end the program here

    StartOptions options;
    options.screenshotFile = parser.value(screenshot);
    // Written only when the switch is given; otherwise the default of StartOptions stays. The
    // colour scheme below works the same way.
    if (parser.isSet(large))
        options.largeGui = true;
    if (parser.isSet(scheme)) {
        bool ok = false;
        const int value = parser.value(scheme).toInt(&ok);
        // The ok flag is needed because toInt returns 0 for text that is no number, and 0 is a
        // valid scheme. So "abc" is refused here by the flag and "6" by the range.
        if (!ok || value < 0 || value > 5) {
            std::fprintf(stderr, "--scheme takes a number from 0 to 5\n");
            return std::nullopt;
        }
        options.colorScheme = value;
    }
    options.timeShiftPanel = parser.isSet(timeShift);
    options.equalizerPanel = parser.isSet(equalizer);
    options.keepRunning = parser.isSet(keepRunning);
    // Stays empty when neither option is given, which is why it is tested before the call below.
    // With both given, the script wins and the preferences dialog is not opened.
    std::function<void(CMainDlg&)> then;
    if (parser.isSet(script))
        then = MakeDemoScript(parser.value(script));
    else if (parser.isSet(preferences))
        then = [](CMainDlg& window) { window.OnPreferences(); };
    const bool schedule = parser.isSet(drawer);
    // The lambda outlives this function, so it captures copies. It opens the drawer first and then
    // runs the script or the preferences step, so the two combine. With both drawer options given,
    // the schedule drawer is the one opened.
    if (schedule || parser.isSet(recorded))
        options.onShown = [then, schedule](CMainDlg& window) {
            if (schedule)
                window.ShowScheduleDrawer();
            else
                window.ShowRecordedDrawer();
            if (then)
                then(window);
        };
    else
        options.onShown = then;
    return options;
}

} // namespace korvo
