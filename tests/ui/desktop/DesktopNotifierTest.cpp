// Desktop notices against python-dbusmock's notification service on a
// private session bus: a scheduled event run while the window waits in the
// tray, on the fake clock.
#include "tests/ui/desktop/DesktopFixture.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <filesystem>

namespace korvo::test {
namespace {

// Checks which desktop notices scheduled events produce, by running the window, scheduler and
// desktop integration against a mock notification service and reading back the calls that service
// recorded. Tests that run an event share one path: make the window, add an event due at 18:31,
// set the fake clock to one second past 18:30 and drive the schedule timer by hand. The mock keeps
// its calls for the whole test, so Notices() returns the history so far, not just what is new.
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");

class DesktopNotifierTest : public DesktopFixture {
protected:
    // StartService returns once the mock owns the notification name, so no notice can go out
    // before there is a service to take it.
    void SetUp() override
    {
        DesktopFixture::SetUp();
        ASSERT_TRUE(bus.Ready());
        ASSERT_TRUE(bus.StartService(daemon, QStringLiteral("/usr/bin/python3"),
                                     {QStringLiteral("-m"), QStringLiteral("dbusmock"),
                                      QStringLiteral("--template"), QStringLiteral("notification_daemon")},
                                     kNotifications));
    }

    // The mock goes first, while its bus is still up. terminate() only asks, so the process gets
    // three seconds to leave before it is killed. The base class then drops the integration before
    // the window it was built on.
    void TearDown() override
    {
        daemon.terminate();
        if (!daemon.waitForFinished(3000))
            daemon.kill();
        DesktopFixture::TearDown();
    }

    // The Notify calls the mock service took, in order. Asked on the
    // connection the notices went out on, so every notice sent before is in.
    std::vector<DesktopNotice> Notices()
    {
        const QDBusMessage reply = bus.Bus().call(QDBusMessage::createMethodCall(
            kNotifications, QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls")));
        std::vector<DesktopNotice> notices;
        // An error reply, or one without arguments, gives an empty list.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return notices;
        // The reply is an array of structures of time, method name and argument list. The fields
        // must be read in that order, and the structure closed before the loop can move on.
        const QDBusArgument calls = reply.arguments().first().value<QDBusArgument>();
        calls.beginArray();
        while (!calls.atEnd()) {
            qulonglong time = 0;
            QString method;
            QVariantList arguments;
            calls.beginStructure();
            calls >> time >> method >> arguments;
            calls.endStructure();
            // Notify carries the summary as its fourth argument and the body as its fifth, so a
            // shorter call has no notice to read. The structure is already closed here, so
            // skipping leaves the cursor on the next call.
            if (method != QStringLiteral("Notify") || arguments.size() < 5)
                continue;
            // An argument may come plain or wrapped in a D-Bus variant; either way the text inside
            // is taken.
            const auto text = [&](int i) {
                const QVariant value = arguments[i];
                return (value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value)
                    .toString()
                    .toStdString();
            };
            notices.push_back({text(3), text(4)});
        }
        calls.endArray();
        return notices;
    }

    // The window waits in the tray with the radio closed.
    void HideInTray()
    {
        window->show();
        window->OnCloseToTray();
        ASSERT_TRUE(window->IsHiddenInTray());
    }

    // Fires the timer's handler once per fake minute, so no test waits for real ones. From
    // 18:30:01 the first call lands on 18:31:01, one second after the events here are due.
    void RunMinute()
    {
        clock.advance(60);
        window->OnScheduleTimer();
    }

    QProcess daemon;
};

TEST_F(DesktopNotifierTest, EventRunFromTheTrayAnnouncesItsStartAndItsFile)
{
    ASSERT_TRUE(MakeDesktopWindow());
    HideInTray();
    ASSERT_TRUE(scheduler->AddEvent(Event("Jazz", kFriday1830 + 60, 2)));
    clock.set(kFriday1830 + 1);
    RunMinute();
    ASSERT_TRUE(scheduler->IsRunning());
    EXPECT_EQ(Notices(), (std::vector<DesktopNotice>{{"Recording started", "Jazz on 101.1 FM"}}));
    // The audio is recorded in real time while the clock is fake: without this wait the clock
    // could jump to the end before the file holds a sample.
    ASSERT_TRUE(WaitForRecordedAudio());
    // Two minutes from 18:31:00 end at 18:33:00: the first call reaches 18:32:01, still inside the
    // event, the second 18:33:01.
    RunMinute();
    RunMinute();
    ASSERT_FALSE(scheduler->IsRunning());
    EXPECT_EQ(Notices(),
              (std::vector<DesktopNotice>{{"Recording started", "Jazz on 101.1 FM"},
                                          {"Recording ended", "Jazz: saved as Jazz_Fri_01_08_18_31.wav"}}));
}

// The scheduler is checked both while the event runs and after it, so the empty list cannot come
// from an event that never ran.
TEST_F(DesktopNotifierTest, EventWhileTheWindowIsOpenStaysQuiet)
{
    ASSERT_TRUE(MakeDesktopWindow());
    window->show();
    ASSERT_TRUE(scheduler->AddEvent(Event("Jazz", kFriday1830 + 60, 1)));
    clock.set(kFriday1830 + 1);
    RunMinute();
    ASSERT_TRUE(scheduler->IsRunning());
    RunMinute();
    ASSERT_FALSE(scheduler->IsRunning());
    EXPECT_TRUE(Notices().empty());
}

TEST_F(DesktopNotifierTest, ListeningEventAndPresetNameInTheTexts)
{
    controller->SetPreset(3, 101100, "Jazz FM");
    ASSERT_TRUE(MakeDesktopWindow());
    HideInTray();
    auto event = Event("Evening", kFriday1830 + 60, 1);
    // Without recording both summaries change and the end notice names no file. The preset's name
    // gets into the start text because it is stored at 101100 kHz, the frequency Event() gives.
    event->record = false;
    ASSERT_TRUE(scheduler->AddEvent(std::move(event)));
    clock.set(kFriday1830 + 1);
    RunMinute();
    RunMinute();
    EXPECT_EQ(Notices(),
              (std::vector<DesktopNotice>{{"Scheduled event started", "Evening on Jazz FM (101.1 FM)"},
                                          {"Scheduled event ended", "Evening"}}));
}

TEST_F(DesktopNotifierTest, UnpluggedDuringAnEventFromTheTray)
{
    ASSERT_TRUE(MakeDesktopWindow());
    HideInTray();
    ASSERT_TRUE(scheduler->AddEvent(Event("Jazz", kFriday1830 + 60, 30)));
    clock.set(kFriday1830 + 1);
    RunMinute();
    ASSERT_TRUE(scheduler->IsRunning());
    ASSERT_TRUE(WaitForRecordedAudio());
    // The clock stands still from here and the event has 30 minutes, so only the unplugging can
    // end it.
    receiver->unplug();
    ASSERT_TRUE(WaitUntil([&] { return !scheduler->IsRunning(); }));
    const auto notices = Notices();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[1], (DesktopNotice{"Receiver unplugged during a recording",
                                         "Korvo disconnected.  Please reconnect ASAP."}));
    EXPECT_EQ(notices[2].summary, "Recording ended");
}

TEST_F(DesktopNotifierTest, EventThatCannotStartSaysSoOnce)
{
    ASSERT_TRUE(MakeDesktopWindow());
    HideInTray();
    auto event = Event("Jazz", kFriday1830 + 60, 2);
    event->locationIndex = 3; // a file in a folder that is not there
    event->location = home / "gone/Jazz.wav";
    ASSERT_TRUE(scheduler->AddEvent(std::move(event)));
    clock.set(kFriday1830 + 1);
    // The start fails within this one tick, and the failure takes the place of the start and end
    // notices.
    RunMinute();
    EXPECT_FALSE(scheduler->IsRunning());
    const auto notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].summary, "Scheduled event could not start");
    EXPECT_EQ(notices[0].body, "Jazz on 101.1 FM\nUnable to initialize radio for scheduled event.\n"
                               "Check that radio is properly connected.");
}

TEST_F(DesktopNotifierTest, MarkupInANameArrivesAsText)
{
    ASSERT_TRUE(MakeDesktopWindow());
    // Sends directly, with no event behind it. Notification bodies may carry markup, so a bare
    // ampersand or angle bracket in a name could be read as such; only the body is tried here.
    CFreedesktopNotifications sender(bus.Bus());
    sender.Send({"Recording ended", "R&B <live>: saved as R&B.wav"});
    EXPECT_EQ(Notices(), (std::vector<DesktopNotice>{
                             {"Recording ended", "R&amp;B &lt;live&gt;: saved as R&amp;B.wav"}}));
}

} // namespace
} // namespace korvo::test
