// The media-player interface on a private session bus, read and driven by
// gdbus against the main window on the simulated receiver.
#include "tests/ui/desktop/DesktopFixture.h"
#include "ui/main/VolumeScale.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QProcess>
#include <QSignalSpy>
#include <gst/gst.h>
#include <memory>
#include <vector>

namespace korvo::test {
namespace {

const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Catches PropertiesChanged of the media-player object on a connection of
// its own, as a desktop's player widget would.
class PropertiesWatcher final : public QObject {
    Q_OBJECT
public:
    // The connection has its own name, so it is separate from the one the integration uses. The
    // destructor disconnects by that same name.
    explicit PropertiesWatcher(const QString& address)
        : bus_(QDBusConnection::connectToBus(address, QStringLiteral("korvo-watcher")))
    {
        // The slot is given by its text, which is why the class needs Q_OBJECT and the moc include
        // at the end. The result is kept for Subscribed, since a failed subscription would
        // otherwise look like a signal that never came.
        subscribed_ = bus_.connect(QStringLiteral("org.mpris.MediaPlayer2.korvo"),
                                   QStringLiteral("/org/mpris/MediaPlayer2"),
                                   QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"), this, SLOT(Caught(QDBusMessage)));
    }
    ~PropertiesWatcher() override { QDBusConnection::disconnectFromBus(QStringLiteral("korvo-watcher")); }
    bool Subscribed() const { return subscribed_; }
    std::vector<QVariantMap> changes;

signals:
    void Changed();

public slots:
    void Caught(const QDBusMessage& message)
    {
        // The signal carries the interface's name, the changed properties and the invalidated
        // names. Both media-player interfaces live on one object path, so the name is what picks
        // out the player's.
        if (message.arguments().size() == 3 && message.arguments()[0].toString() == kPlayer) {
            // The list grows before Changed is emitted, so whoever waits for the signal can read
            // the last entry.
            changes.push_back(qdbus_cast<QVariantMap>(message.arguments()[1]));
            emit Changed();
        }
    }

private:
    QDBusConnection bus_;
    bool subscribed_ = false;
};

// Reads and calls go through gdbus, a separate process, so the tests see what another program on
// the bus would see. The results are then held against the controller, the window or the audio
// engine in this process.
class MprisBusTest : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        // Three presets, stored before the window is made, in the order the stepping tests expect:
        // 88100, 90500, 101100.
        controller->SetPreset(0, 88100, "Alpha");
        controller->SetPreset(1, 90500, "Bravo");
        controller->SetPreset(2, 101100, "Jazz");
    }

    // Returns the value as gdbus prints it, a variant inside a tuple: true reads (<true>,).
    QString Player(const char* name) { return bus.MprisProperty(kPlayer, QString::fromLatin1(name)); }

    // "(<0.80000000000000004>,)" as gdbus prints a double.
    static double PrintedDouble(QString printed)
    {
        // Takes off the tuple and variant marks so that the number can be compared as a double and
        // not by its printed digits.
        return printed.remove(QStringLiteral("(<")).remove(QStringLiteral(">,)")).toDouble();
    }

    // Asks the GStreamer element itself, so a pause is proved by the engine and not just by what
    // the interface reports.
    bool TimeShiftPaused()
    {
        GstElement* buffer =
            gst_bin_get_by_name(GST_BIN(controller->MainPipeline()), CAudioEngine::kTimeShiftName);
        // Without a time-shift element in the pipeline nothing can be paused.
        if (!buffer)
            return false;
        gboolean paused = FALSE;
        g_object_get(buffer, "paused", &paused, nullptr);
        // gst_bin_get_by_name hands over a reference of its own, which has to be given back.
        gst_object_unref(buffer);
        return paused;
    }
};

TEST_F(MprisBusTest, GdbusReadsWhatTheProgramIsAndCanDo)
{
    ASSERT_TRUE(MakeDesktopWindow());
    // Jazz is preset 2 here, yet the track path below reads 0_101100: the leading 0 is not the
    // preset's index.
    controller->TunePreset(2);
    struct Case {
        QString interface;
        const char* name;
        const char* printed;
    } const cases[] = {
        {kRoot, "Identity", "(<'Korvo'>,)"},
        {kRoot, "DesktopEntry", "(<'korvo'>,)"},
        {kRoot, "CanQuit", "(<true>,)"},
        {kRoot, "CanRaise", "(<true>,)"},
        {kRoot, "HasTrackList", "(<false>,)"},
        {kPlayer, "PlaybackStatus", "(<'Playing'>,)"},
        {kPlayer, "CanControl", "(<true>,)"},
        {kPlayer, "CanSeek", "(<false>,)"},
        {kPlayer, "CanGoNext", "(<true>,)"},
        {kPlayer, "CanGoPrevious", "(<true>,)"},
        {kPlayer, "CanPause", "(<false>,)"}, // no time shift to pause
        {kPlayer, "CanPlay", "(<false>,)"},
        {kPlayer, "Metadata",
         "(<{'mpris:trackid': <objectpath '/org/korvo/Korvo/Station/0_101100'>, "
         "'xesam:title': <'Jazz (101.1 FM)'>}>,)"},
    };
    // The texts must match exactly, which checks the D-Bus types too: a string prints in quotes
    // and an object path with its type in front.
    for (const Case& c : cases)
        EXPECT_EQ(bus.MprisProperty(c.interface, QString::fromLatin1(c.name)).toStdString(), c.printed)
            << c.name;
}

TEST_F(MprisBusTest, IntrospectionShowsBothInterfaces)
{
    ASSERT_TRUE(MakeDesktopWindow());
    const QString xml =
        bus.Gdbus({QStringLiteral("introspect"), QStringLiteral("--dest"),
                   QStringLiteral("org.mpris.MediaPlayer2.korvo"), QStringLiteral("--object-path"),
                   QStringLiteral("/org/mpris/MediaPlayer2")});
    // The brace after the first interface name matters: without it the text would also match the
    // line of the Player interface.
    for (const char* member :
         {"interface org.mpris.MediaPlayer2 {", "interface org.mpris.MediaPlayer2.Player {", "PlayPause();",
          "Next();", "Raise();", "readwrite d Volume", "readonly a{sv} Metadata"})
        EXPECT_TRUE(xml.contains(QString::fromLatin1(member))) << member;
}

TEST_F(MprisBusTest, NextAndPreviousStepThePresetsAsTheArrowKeys)
{
    ASSERT_TRUE(MakeDesktopWindow());
    // Fixes the starting point at 88100, from which the steps below are counted.
    controller->TunePreset(0);
    ASSERT_TRUE(bus.MprisCall(QStringLiteral("org.mpris.MediaPlayer2.Player.Next")));
    EXPECT_EQ(controller->GetFrequency(), 90500);
    ASSERT_TRUE(bus.MprisCall(QStringLiteral("org.mpris.MediaPlayer2.Player.Next")));
    EXPECT_EQ(controller->GetFrequency(), 101100);
    ASSERT_TRUE(bus.MprisCall(QStringLiteral("org.mpris.MediaPlayer2.Player.Next"))); // wraps
    EXPECT_EQ(controller->GetFrequency(), 88100);
    // Steps back over the same edge, from the first preset to the last.
    ASSERT_TRUE(bus.MprisCall(QStringLiteral("org.mpris.MediaPlayer2.Player.Previous")));
    EXPECT_EQ(controller->GetFrequency(), 101100);
}

TEST_F(MprisBusTest, NextIsRefusedWhileAnInstantRecordingHoldsTheTuning)
{
    ASSERT_TRUE(MakeDesktopWindow());
    controller->TunePreset(0);
    // The record button is a toggle: this press latches the recording, and the one at the end of
    // the test releases it.
    window->OnInstantRecord();
    ASSERT_TRUE(window->IsRecordLatched());
    EXPECT_EQ(Player("CanGoNext"), QStringLiteral("(<false>,)"));
    // The call itself still succeeds; the refusal shows in the frequency, which stays at 88100.
    ASSERT_TRUE(bus.MprisCall(QStringLiteral("org.mpris.MediaPlayer2.Player.Next")));
    EXPECT_EQ(controller->GetFrequency(), 88100);
    window->OnInstantRecord();
    // Read again after the release, since a refusal that outlived the recording would go unnoticed
    // otherwise.
    EXPECT_EQ(Player("CanGoNext"), QStringLiteral("(<true>,)"));
}

TEST_F(MprisBusTest, PlayPausePausesTheTimeShiftAndResumesIt)
{
    ASSERT_TRUE(MakeDesktopWindow());
    // The radio can be paused only with the time shift on; without it CanPause is false.
    ASSERT_TRUE(Succeeded(controller->SetTimeShift(true)));
    EXPECT_EQ(Player("CanPause"), QStringLiteral("(<true>,)"));
    ASSERT_TRUE(bus.MprisCall(QStringLiteral("org.mpris.MediaPlayer2.Player.PlayPause")));
    EXPECT_TRUE(TimeShiftPaused());
    EXPECT_EQ(Player("PlaybackStatus"), QStringLiteral("(<'Paused'>,)"));
    // Pause, unlike PlayPause, is no toggle: a second one must not resume the sound.
    ASSERT_TRUE(bus.MprisCall(QStringLiteral("org.mpris.MediaPlayer2.Player.Pause"))); // stays paused
    EXPECT_TRUE(TimeShiftPaused());
    ASSERT_TRUE(bus.MprisCall(QStringLiteral("org.mpris.MediaPlayer2.Player.PlayPause")));
    EXPECT_FALSE(TimeShiftPaused());
    EXPECT_EQ(Player("PlaybackStatus"), QStringLiteral("(<'Playing'>,)"));
}

TEST_F(MprisBusTest, StoppedInTheTrayAndRaiseOpensTheWindow)
{
    ASSERT_TRUE(MakeDesktopWindow());
    window->show();
    window->OnCloseToTray();
    ASSERT_TRUE(window->IsHiddenInTray());
    // Closing to the tray also closes the radio, so the status is Stopped and not Paused.
    EXPECT_EQ(Player("PlaybackStatus"), QStringLiteral("(<'Stopped'>,)"));
    // With no station the track is the standard's NoTrack path, and the title is missing
    // altogether.
    EXPECT_EQ(
        Player("Metadata"),
        QStringLiteral("(<{'mpris:trackid': <objectpath '/org/mpris/MediaPlayer2/TrackList/NoTrack'>}>,)"));
    EXPECT_EQ(Player("CanGoNext"), QStringLiteral("(<false>,)"));
    // Raise does more than show the window: the radio is opened again, as the next checks prove.
    ASSERT_TRUE(bus.MprisCall(QStringLiteral("org.mpris.MediaPlayer2.Raise")));
    EXPECT_FALSE(window->IsHiddenInTray());
    EXPECT_TRUE(controller->IsConnected());
    EXPECT_EQ(Player("PlaybackStatus"), QStringLiteral("(<'Playing'>,)"));
}

TEST_F(MprisBusTest, QuitIsExit)
{
    ASSERT_TRUE(MakeDesktopWindow());
    // Quit asks for the exit by a signal, so the test process goes on and can count it. The spy
    // must be in place before the call.
    QSignalSpy exited(window.get(), &CMainDlg::ExitRequested);
    ASSERT_TRUE(bus.MprisCall(QStringLiteral("org.mpris.MediaPlayer2.Quit")));
    EXPECT_EQ(exited.count(), 1);
    // The radio is closed as part of the exit and does not wait for the window's destruction.
    EXPECT_FALSE(controller->IsConnected());
}

TEST_F(MprisBusTest, VolumeFollowsAndSetsTheSliderScale)
{
    ASSERT_TRUE(MakeDesktopWindow());
    // Position 40 of 50 is level 0.8. It is set on the controller, so the property has to follow a
    // change made outside the interface.
    controller->SetVolume(VolumeScale::VolumeAt(40));
    EXPECT_DOUBLE_EQ(PrintedDouble(Player("Volume")), 0.8);
    // Set returns nothing, which gdbus prints as an empty tuple; any other text here means an
    // error.
    ASSERT_EQ(bus.Gdbus({QStringLiteral("call"), QStringLiteral("--dest"),
                         QStringLiteral("org.mpris.MediaPlayer2.korvo"), QStringLiteral("--object-path"),
                         QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("--method"),
                         QStringLiteral("org.freedesktop.DBus.Properties.Set"), kPlayer,
                         QStringLiteral("Volume"), QStringLiteral("<0.5>")}),
              QStringLiteral("()"));
    std::int32_t volume = 0;
    controller->GetVolume(volume);
    // Level 0.5 times 50 steps is position 25.
    EXPECT_EQ(volume, VolumeScale::VolumeAt(25));
    // The slider on the window has to move along, not just the controller's volume.
    EXPECT_EQ(Control<CSkinSlider>(1043).value(), 25);
}

TEST_F(MprisBusTest, VolumeTopIsOneAndAValueOfAnotherTypeIsAnInvalidArgument)
{
    ASSERT_TRUE(MakeDesktopWindow());
    // Returns the error text gdbus gives; an empty string means the value was accepted.
    auto set = [&](const char* name, const char* value) {
        return bus.GdbusError(
            {QStringLiteral("call"), QStringLiteral("--dest"), QStringLiteral("org.mpris.MediaPlayer2.korvo"),
             QStringLiteral("--object-path"), QStringLiteral("/org/mpris/MediaPlayer2"),
             QStringLiteral("--method"), QStringLiteral("org.freedesktop.DBus.Properties.Set"), kPlayer,
             QString::fromLatin1(name), QString::fromLatin1(value)});
    };
    // Louder than the slider's top, by key: the interface reads its top.
    controller->SetVolume(VolumeScale::StepVolume(75));
    EXPECT_DOUBLE_EQ(PrintedDouble(Player("Volume")), 1.0);
    // A double above 1.0 is accepted and brought down to the top, in contrast to the wrong types
    // further down.
    EXPECT_EQ(set("Volume", "<2.0>"), QString());
    std::int32_t volume = 0;
    controller->GetVolume(volume);
    EXPECT_EQ(volume, VolumeScale::VolumeAt(VolumeScale::kSliderMaximum));
    EXPECT_EQ(Control<CSkinSlider>(1043).value(), VolumeScale::kSliderMaximum);
    EXPECT_DOUBLE_EQ(PrintedDouble(Player("Volume")), 1.0);

    // Only a double will do for Volume: not even int32 1 is converted. A known but read-only
    // property and an unknown one each have an error of their own.
    struct Case {
        const char* name;
        const char* value;
        const char* error;
    } const cases[] = {
        {"Volume", "<'0.5'>", "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Volume", "<int32 1>", "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Volume", "<true>", "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Volume", "<[0.5]>", "org.freedesktop.DBus.Error.InvalidArgs"},
        {"CanPlay", "<true>", "org.freedesktop.DBus.Error.PropertyReadOnly"},
        {"Loudness", "<1.0>", "org.freedesktop.DBus.Error.UnknownProperty"},
    };
    // Starts from position 20, which none of the values below would give: 0.5 would be 25 and 1
    // would be 50.
    controller->SetVolume(VolumeScale::VolumeAt(20));
    for (const Case& c : cases) {
        // The error's name stands somewhere inside the printed message, so it is searched for and
        // not compared.
        const QString error = set(c.name, c.value);
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.error)))
            << c.name << " " << c.value << ": " << error.toStdString();
    }
    controller->GetVolume(volume);
    EXPECT_EQ(volume, VolumeScale::VolumeAt(20)) << "no refused value reached the volume";

    const QString all = bus.Gdbus(
        {QStringLiteral("call"), QStringLiteral("--dest"), QStringLiteral("org.mpris.MediaPlayer2.korvo"),
         QStringLiteral("--object-path"), QStringLiteral("/org/mpris/MediaPlayer2"),
         QStringLiteral("--method"), QStringLiteral("org.freedesktop.DBus.Properties.GetAll"), kPlayer});
    // Position 20 of 50 is 0.4, printed with the 17 digits that show the double exactly. GetAll
    // must agree with the single reads.
    EXPECT_TRUE(all.contains(QStringLiteral("'Volume': <0.40000000000000002>"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("'CanControl': <true>"))) << all.toStdString();
}

TEST_F(MprisBusTest, EveryNextOfABurstIsHandledOrRefusedWithAnError)
{
    ASSERT_TRUE(MakeDesktopWindow());
    controller->TunePreset(0);
    const int frequencies[] = {88100, 90500, 101100};
    constexpr int kCalls = 7;
    std::vector<std::unique_ptr<QProcess>> calls;
    std::vector<std::unique_ptr<QSignalSpy>> ends;
    // The calls are started without waiting for one another, so several can arrive while an
    // earlier step is still being handled.
    for (int i = 0; i < kCalls; ++i) {
        calls.push_back(std::make_unique<QProcess>());
        // The spy is attached before the process starts; attached later, it could miss the end of
        // a quick call.
        ends.push_back(std::make_unique<QSignalSpy>(calls.back().get(), &QProcess::finished));
        bus.StartGdbus(*calls.back(),
                       {QStringLiteral("call"), QStringLiteral("--dest"),
                        QStringLiteral("org.mpris.MediaPlayer2.korvo"), QStringLiteral("--object-path"),
                        QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("--method"),
                        QStringLiteral("org.mpris.MediaPlayer2.Player.Next")});
    }
    int handled = 0;
    for (int i = 0; i < kCalls; ++i) {
        // The count is looked at first because waiting for one process runs the event loop, in
        // which others may finish. Waiting for an end that has already come would run into the
        // timeout.
        ASSERT_TRUE(ends[i]->count() > 0 || ends[i]->wait(10000)) << i;
        // gdbus exits with 0 only for an answered call, so a call lost without an answer cannot
        // pass as handled.
        if (calls[i]->exitCode() == 0)
            ++handled;
        else
            EXPECT_TRUE(calls[i]->readAllStandardError().contains("GDBus.Error:")) << i;
    }
    EXPECT_EQ(handled, kCalls) << "nothing stands in the way of a preset step";
    // Each handled step moves on by one of three presets: seven steps from index 0 end at 7 % 3 =
    // 1, which is 90500.
    EXPECT_EQ(controller->GetFrequency(), frequencies[handled % 3]);
    // The published track has to match the final tuning, not a station passed on the way.
    EXPECT_EQ(Player("Metadata").contains(QStringLiteral("Station/0_%1").arg(frequencies[handled % 3])),
              true);
}

TEST_F(MprisBusTest, PropertiesChangedFollowsATune)
{
    ASSERT_TRUE(MakeDesktopWindow());
    // Tunes preset 0 before anyone listens, so that going to preset 2 is a real change of station.
    controller->TunePreset(0);
    PropertiesWatcher watcher(bus.Address());
    ASSERT_TRUE(watcher.Subscribed());
    // A call through the bus after subscribing: the match rule is in place.
    ASSERT_FALSE(Player("PlaybackStatus").isEmpty());
    // Made after the call above, so the spy counts just the signals from here on.
    QSignalSpy changed(&watcher, &PropertiesWatcher::Changed);
    controller->TunePreset(2);
    ASSERT_TRUE(changed.wait(5000));
    // Caught stores the map before it emits Changed, so there is an entry to read once the wait
    // succeeds.
    const QVariantMap& properties = watcher.changes.back();
    ASSERT_TRUE(properties.contains(QStringLiteral("Metadata")));
    // The metadata is a map within a map and arrives still packed, so it needs qdbus_cast; a plain
    // toMap would not unpack it.
    const QVariantMap metadata = qdbus_cast<QVariantMap>(properties.value(QStringLiteral("Metadata")));
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Jazz (101.1 FM)"));
    EXPECT_EQ(qdbus_cast<QDBusObjectPath>(metadata.value(QStringLiteral("mpris:trackid"))).path(),
              QStringLiteral("/org/korvo/Korvo/Station/0_101100"));
}

// No notification service on this bus: the notices of an event run from
// the tray go nowhere and the event runs as ever.
TEST_F(MprisBusTest, EventFromTheTrayRunsWithoutANotificationService)
{
    ASSERT_TRUE(MakeDesktopWindow());
    window->show();
    window->OnCloseToTray();
    ASSERT_TRUE(scheduler->AddEvent(Event("Jazz", kFriday1830 + 60, 1)));
    // One second past the event's start at +60, so a single run of the timer handler starts it.
    clock.set(kFriday1830 + 61);
    window->OnScheduleTimer();
    ASSERT_TRUE(scheduler->IsRunning());
    EXPECT_EQ(Player("CanGoNext"), QStringLiteral("(<false>,)")); // the event holds the tuning
    // Brings the clock to +121, past the end of the one-minute event at +120.
    clock.advance(60);
    window->OnScheduleTimer();
    EXPECT_FALSE(scheduler->IsRunning());
    // The recording must have been kept, so the missing service cost the event nothing but its
    // notices.
    EXPECT_EQ(scheduler->GetRecordedList().GetCount(), 1u);
    // After the event the status reads Playing, not the Stopped that closing to the tray gives.
    EXPECT_EQ(Player("PlaybackStatus"), QStringLiteral("(<'Playing'>,)"));
}

} // namespace
} // namespace korvo::test

#include "MprisBusTest.moc"
