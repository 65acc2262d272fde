/*
 * Returns a callable that arms four single-shot timers on the window and comes back at once, so
 * the session unfolds later in the Qt event loop. Each timer has the window as its context object,
 * so those still pending are dropped when the window is destroyed and the captured reference is
 * not used after that. The order in time matters: the third step starts the recording that the
 * last one ends before it exits.
 */
#include "apps/DemoScript.h"

#include "ui/main/MainDlg.h"

#include <QTimer>
#include <cstdio>

namespace korvo {
namespace {

constexpr int kTuneAtMs = 1000;
constexpr int kSeekAtMs = 3000;
constexpr int kRecordAtMs = 6000;
constexpr int kRecordForMs = 10000;

void Say(const QString& text)
{
    std::printf("%s\n", text.toLocal8Bit().constData());
    // Flushed per line, since stdout into a pipe is block-buffered and a reader would otherwise
    // see nothing until the end.
    std::fflush(stdout);
}

} // namespace

std::function<void(CMainDlg&)> MakeDemoScript(const QString& screenshot)
{
    return [screenshot](CMainDlg& window) {
        QTimer::singleShot(kTuneAtMs, &window, [&window] {
            auto* slider = window.findChild<CSkinSlider*>(QStringLiteral("1045"));
            if (!slider)
                return;
            const int position = slider->maximum() / 2;
            slider->setValue(position);
            emit slider->Committed(position);
            Say(QStringLiteral("Tuned: ") + window.windowTitle());
        });
        QTimer::singleShot(kSeekAtMs, &window, [&window] {
            window.HandleShortcutKey(Qt::Key_Right, 1, 1);
            Say(QStringLiteral("Seeking up"));
        });
        QTimer::singleShot(kRecordAtMs, &window, [&window] {
            window.OnInstantRecord();
            Say(QStringLiteral("Recording: ") + QString::fromStdString(window.StatusLine()));
        });
        // Fires at 6000 + 10000 = 16000 ms. The path is captured by value because the outer
        // callable may be gone by then.
        QTimer::singleShot(kRecordAtMs + kRecordForMs, &window, [&window, screenshot] {
            window.OnInstantRecord();
            window.RefreshStatus();
            const bool saved = window.grab().save(screenshot, "PNG");
            Say(QStringLiteral("Screenshot: ") + (saved ? screenshot : QStringLiteral("(not written)")));
            Say(QStringLiteral("Recording: ") + QString::fromStdString(window.LastRecordingPath()));
            window.OnExit();
        });
    };
}

} // namespace korvo
