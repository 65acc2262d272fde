// The sleep timer in the main window on the simulated receiver and the fake
// clock: the note in the status line and the tray tip, the fade heard on
// the listener with the stored volume untouched, the close as Esc does it,
// the wait for a recording, and the entries of both menus.
#include "tests/ui/main/MainWindowFixture.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <cmath>

namespace korvo::test {
namespace {

class MainWindowSleepTest : public MainWindowFixture {
protected:
    // Moves the clock on and lets the timer do what it does then.
    void Pass(std::int64_t seconds)
    {
        clock.advance(seconds);
        window->SleepTimer().Step();
        Settle();
    }

    std::int32_t ListeningVolume()
    {
        std::int32_t volume = 0;
        controller->GetVolume(volume);
        return volume;
    }

    double HeardDb()
    {
        EXPECT_TRUE(Hear(0.4));
        const double rms = media->Listener().Rms(0, sim::ListenerSink::kRate / 5);
        return rms > 0.0 ? 20.0 * std::log10(rms) : -200.0;
    }

    static QAction* Entry(QMenu& menu, const char* name)
    {
        for (QAction* action : menu.actions()) {
            if (action->objectName() == QLatin1String(name))
                return action;
            if (QMenu* submenu = action->menu())
                if (QAction* inner = Entry(*submenu, name))
                    return inner;
        }
        return nullptr;
    }

    // Saves what `shown` show on the screen, as one picture, under `file`
    // in $KORVO_SCREENSHOT_DIR when set, else in the test's home.
    void Picture(std::initializer_list<QWidget*> shown, const char* file)
    {
        Settle();
        QRect area;
        for (QWidget* widget : shown)
            area = area.united(widget->geometry());
        QImage picture(area.size(), QImage::Format_RGB32);
        picture.fill(QColor(236, 236, 236));
        {
            QPainter painter(&picture);
            for (QWidget* widget : shown)
                painter.drawPixmap(widget->geometry().topLeft() - area.topLeft(), widget->grab());
        }
        const QByteArray dir = qgetenv("KORVO_SCREENSHOT_DIR");
        const QString path =
            (dir.isEmpty() ? QString::fromStdString(home.path()) : QString::fromLocal8Bit(dir)) +
            QLatin1Char('/') + QLatin1String(file);
        EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
    }

    // Opens `menu` at `at` with its submenu open beside it.
    static QMenu* OpenWithSubmenu(QMenu& menu, const QPoint& at)
    {
        menu.popup(at);
        QMenu* lengths = Submenu(menu);
        if (!lengths)
            return nullptr;
        menu.setActiveAction(lengths->menuAction());
        lengths->popup(menu.geometry().topRight() +
                       QPoint(0, menu.actionGeometry(lengths->menuAction()).top()));
        return lengths;
    }

    static QMenu* Submenu(const QMenu& menu)
    {
        for (QAction* action : menu.actions())
            if (action->menu() && action->menu()->title() == QLatin1String("Sleep Timer"))
                return action->menu();
        return nullptr;
    }

    static QStringList Texts(const QMenu& menu)
    {
        QStringList texts;
        for (const QAction* action : menu.actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }
};

TEST_F(MainWindowSleepTest, FadesWhatIsHeardWithoutStoringItThenClosesAsEscDoes)
{
    controller->SetVolume(-1000);
    ASSERT_TRUE(MakeWindow());
    window->show();
    const std::string storedBefore = ReadFile(PreferencesPath());
    const double full = HeardDb();

    window->SleepTimer().Choose(15);
    EXPECT_TRUE(window->SleepTimer().StepTimer().isActive());
    EXPECT_EQ(window->StatusLine(), "Next Event: none - Sleep in 15:00");
    EXPECT_TRUE(window->TrayIcon().Tooltip().endsWith("\nSleep in 15:00"))
        << window->TrayIcon().Tooltip().toStdString();
    Pass(60);
    EXPECT_EQ(window->StatusLine(), "Next Event: none - Sleep in 14:00");

    Pass(14 * 60); // the fade begins
    EXPECT_EQ(window->StatusLine(), "Next Event: none - Sleep: fading out");
    Pass(5);
    EXPECT_EQ(ListeningVolume(), -1602);
    EXPECT_NEAR(HeardDb() - full, -6.0, 1.0);
    Pass(5);
    EXPECT_TRUE(window->IsHiddenInTray());
    EXPECT_FALSE(controller->IsConnected());
    EXPECT_FALSE(window->SleepTimer().Timer().IsSet());
    EXPECT_FALSE(window->SleepTimer().StepTimer().isActive());
    // Nothing of the fade was stored.
    EXPECT_EQ(ReadFile(PreferencesPath()), storedBefore);
    EXPECT_EQ(controller->GetPreferences()->GetLastVol(), -1000);

    window->OnOpenWindow();
    ASSERT_TRUE(controller->IsConnected());
    EXPECT_EQ(ListeningVolume(), -1000);
    EXPECT_NEAR(HeardDb() - full, 0.0, 1.0);
    EXPECT_EQ(window->TrayIcon().Tooltip().indexOf(QStringLiteral("Sleep")), -1);
}

TEST_F(MainWindowSleepTest, ARecordingIsNeverCutTheTimerWaitsAndSaysSo)
{
    controller->SetVolume(-1000);
    ASSERT_TRUE(MakeWindow());
    window->show();
    window->SleepTimer().Choose(30);
    window->OnInstantRecord();
    ASSERT_TRUE(controller->IsRecording());
    Pass(30 * 60);
    EXPECT_EQ(window->StatusLine().rfind("Sleep after the recording"),
              window->StatusLine().size() - std::string("Sleep after the recording").size())
        << window->StatusLine();
    Pass(600);
    EXPECT_TRUE(controller->IsRecording());
    EXPECT_FALSE(window->IsHiddenInTray());
    EXPECT_EQ(ListeningVolume(), -1000);

    window->OnInstantRecord(); // the recording ends: now the fade
    Pass(1);
    Pass(5);
    EXPECT_LT(ListeningVolume(), -1000);
    Pass(5);
    EXPECT_TRUE(window->IsHiddenInTray());
    EXPECT_EQ(scheduler->GetRecordedList().GetCount(), 1u);
}

TEST_F(MainWindowSleepTest, CancellingDuringTheFadeBringsTheVolumeBack)
{
    controller->SetVolume(-1000);
    ASSERT_TRUE(MakeWindow());
    window->show();
    window->SleepTimer().Choose(15);
    Pass(15 * 60);
    Pass(5);
    ASSERT_EQ(ListeningVolume(), -1602);
    window->SleepTimer().Cancel();
    EXPECT_EQ(ListeningVolume(), -1000);
    EXPECT_EQ(window->StatusLine(), "Next Event: none");
    Pass(60);
    EXPECT_FALSE(window->IsHiddenInTray());

    // A volume step during the fade: the listener is awake, the timer stops
    // and the volume chosen stays.
    window->SleepTimer().Choose(15);
    Pass(15 * 60);
    Pass(5);
    ASSERT_EQ(ListeningVolume(), -1602);
    window->OnVolumeStep(false);
    const std::int32_t chosen = controller->GetPreferences()->GetLastVol();
    EXPECT_LT(chosen, -1000);
    EXPECT_FALSE(window->SleepTimer().Timer().IsSet());
    EXPECT_EQ(ListeningVolume(), chosen);
    Pass(60);
    EXPECT_FALSE(window->IsHiddenInTray());
    EXPECT_EQ(ListeningVolume(), chosen);
}

// The tray's menu keeps "Open Window" first and "Exit" last; the lengths sit
// in a submenu, the running choice checked, and while the timer runs one
// click on "Cancel Sleep Timer" stops it.
TEST_F(MainWindowSleepTest, TheTrayMenuChoosesALengthAndCancelsInOneClick)
{
    ASSERT_TRUE(MakeWindow());
    QMenu& tray = *window->TrayIcon().Menu();
    emit tray.aboutToShow();
    EXPECT_EQ(Texts(tray), (QStringList{"Open Window", "Sleep Timer", "-", "Save What I Heard", "Exit"}));
    QMenu* lengths = Submenu(tray);
    ASSERT_NE(lengths, nullptr);
    EXPECT_EQ(Texts(*lengths),
              (QStringList{"Off", "15 minutes", "30 minutes", "45 minutes", "60 minutes", "90 minutes"}));
    EXPECT_TRUE(Entry(tray, "Sleep0")->isChecked());

    Entry(tray, "Sleep45")->trigger();
    EXPECT_EQ(window->SleepTimer().Timer().Minutes(), 45);
    emit tray.aboutToShow();
    if (QMenu* open = OpenWithSubmenu(tray, QPoint(40, 40))) {
        Picture({&tray, open}, "sleep-timer-tray-menu.png");
        open->hide();
        tray.hide();
    }
    EXPECT_EQ(Texts(tray), (QStringList{"Open Window", "Cancel Sleep Timer (45:00 left)", "Sleep Timer", "-",
                                        "Save What I Heard", "Exit"}));
    EXPECT_TRUE(Entry(tray, "Sleep45")->isChecked());
    Entry(tray, "CancelSleepTimer")->trigger();
    EXPECT_FALSE(window->SleepTimer().Timer().IsSet());
    emit tray.aboutToShow();
    EXPECT_EQ(Texts(tray), (QStringList{"Open Window", "Sleep Timer", "-", "Save What I Heard", "Exit"}));
}

// The window's right-click menu: its three entries, then the sleep timer's.
// Its picture (with the lengths open) goes to $KORVO_SCREENSHOT_DIR when set.
TEST_F(MainWindowSleepTest, TheWindowMenuOffersTheSameEntriesAndIsPictured)
{
    ASSERT_TRUE(MakeWindow());
    window->show();
    window->SleepTimer().Choose(30);
    Pass(90);
    QMenu menu(window.get());
    window->FillContextMenu(menu);
    EXPECT_EQ(Texts(menu),
              (QStringList{"Preferences", "Toggle Timeshift", "About", "-", "Cancel Sleep Timer (28:30 left)",
                           "Sleep Timer", "Save What I Heard"}));
    EXPECT_TRUE(Entry(menu, "Sleep30")->isChecked());

    window->RefreshStatus();
    Picture({window.get()}, "sleep-timer-status.png");
    // The menu over the window, the lengths open beside it.
    QMenu* lengths = OpenWithSubmenu(menu, window->geometry().topLeft() + QPoint(120, 40));
    ASSERT_NE(lengths, nullptr);
    Picture({window.get(), &menu, lengths}, "sleep-timer-menu.png");
    lengths->hide();
    menu.hide();

    Entry(menu, "CancelSleepTimer")->trigger();
    EXPECT_FALSE(window->SleepTimer().Timer().IsSet());
    QMenu again(window.get());
    window->FillContextMenu(again);
    Entry(again, "Sleep90")->trigger();
    EXPECT_EQ(window->SleepTimer().Timer().Minutes(), 90);
}

} // namespace
} // namespace korvo::test
