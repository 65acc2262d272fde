// The main window against the simulated receiver's wire: the receiver's
// lights, pulling it out and plugging it back in, and a scheduled event run
// through the window on the fake clock.
#include "tests/ui/main/MainWindowFixture.h"
#include "ui/main/QuitSignals.h"
#include "ui/panels/QtPrompter.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <sys/mount.h>

namespace korvo::test {
namespace {

// A WAV file of 44.1 kHz stereo whose header still claims `claimedBytes` of
// data while `actualBytes` follow it: its writer was killed mid-recording.
std::string CutOffWav(std::uint32_t claimedBytes, std::uint32_t actualBytes)
{
    std::string file;
    auto put = [&file](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    file += "RIFF";
    put(36 + claimedBytes, 4);
    file += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(44100, 4);
    put(176400, 4);
    put(4, 2);
    put(16, 2);
    file += "data";
    put(claimedBytes, 4);
    file.append(actualBytes, '\0');
    return file;
}

using MainWindowWireTest = MainWindowFixture;

TEST_F(MainWindowWireTest, RecordingSwitchesTheLights)
{
    ASSERT_TRUE(MakeWindow());
    EXPECT_FALSE(receiver->recordLight());
    window->OnInstantRecord();
    ASSERT_TRUE(controller->IsRecording());
    EXPECT_TRUE(receiver->recordLight());
    EXPECT_EQ(receiver->lightLevel(), 0);
    EXPECT_EQ(Control<CSkinLabel>(1052).text(), "REC");
    EXPECT_TRUE(Hear(0.3));
    window->OnInstantRecord();
    EXPECT_FALSE(receiver->recordLight());
    EXPECT_EQ(receiver->lightLevel(), 127);
    EXPECT_EQ(Control<CSkinLabel>(1052).text(), "");
}

TEST_F(MainWindowWireTest, UnplugClosesTheRadioAndReplugReopensIt)
{
    controller->SetVolume(-400);
    ASSERT_TRUE(MakeWindow());
    window->show();
    ASSERT_TRUE(controller->IsConnected());
    receiver->unplug();
    ASSERT_TRUE(WaitUntil([&] { return !prompter.messages.empty(); }));
    EXPECT_FALSE(controller->IsConnected());
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Korvo disconnected.  Please reconnect ASAP."});
    EXPECT_EQ(window->StatusLine(), "Korvo Disconnected...");
    EXPECT_FALSE(window->ScheduleTimer().isActive());
    EXPECT_FALSE(Control<CSkinSlider>(1045).isEnabled());
    window->RefreshStatus();
    EXPECT_EQ(window->StatusLine(), "Korvo not connected.");

    receiver->replug();
    ASSERT_TRUE(WaitUntil([&] { return controller->IsConnected(); }));
    EXPECT_TRUE(window->ScheduleTimer().isActive());
    EXPECT_TRUE(window->StatusTimer().isActive());
    EXPECT_TRUE(Control<CSkinSlider>(1045).isEnabled());
    std::int32_t volume = 0;
    controller->GetVolume(volume);
    EXPECT_EQ(volume, -400); // opened with the stored state
    EXPECT_TRUE(Hear(0.3));
}

TEST_F(MainWindowWireTest, ReplugWhileInTheTrayLeavesTheRadioClosed)
{
    ASSERT_TRUE(MakeWindow());
    window->show();
    window->OnCloseToTray();
    receiver->unplug();
    ASSERT_TRUE(WaitUntil([&] { return !prompter.messages.empty(); }));
    receiver->replug();
    ASSERT_TRUE(WaitUntil([&] { return window->ScheduleTimer().isActive(); }));
    EXPECT_FALSE(controller->IsConnected());
    EXPECT_FALSE(window->StatusTimer().isActive());
}

TEST_F(MainWindowWireTest, ScheduledEventRunsThroughTheWindow)
{
    ASSERT_TRUE(MakeWindow());
    window->show();
    window->OnCloseToTray(); // waits in the tray with the radio closed
    ASSERT_TRUE(window->IsHiddenInTray());
    ASSERT_TRUE(scheduler->AddEvent(Event("Jazz", kFriday1830 + 60, 2)));

    clock.set(kFriday1830 + 61);
    window->OnScheduleTimer();
    EXPECT_FALSE(window->IsHiddenInTray()); // 3001 brought the window back
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(scheduler->IsRunning());
    EXPECT_TRUE(controller->IsRecording());
    EXPECT_TRUE(receiver->recordLight());
    EXPECT_EQ(window->StatusLine(), "Event:  Jazz -- 101.1 FM -- 0 / 2 min");
    EXPECT_FALSE(Control<CBmpButton>(1037).isEnabled());
    EXPECT_FALSE(Control<CSkinSlider>(1045).isEnabled());
    EXPECT_TRUE(Hear(0.5));

    clock.advance(60);
    window->OnScheduleTimer();
    EXPECT_EQ(window->StatusLine(), "Event:  Jazz -- 101.1 FM -- 1 / 2 min");
    window->OnCloseToTray();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Close not allowed during event or recording."});

    clock.advance(60);
    window->OnScheduleTimer();
    EXPECT_FALSE(scheduler->IsRunning());
    EXPECT_FALSE(receiver->recordLight());
    ASSERT_EQ(scheduler->GetRecordedList().GetCount(), 1u);
    const std::string path = scheduler->GetRecordedList().GetFirstRecord()->location;
    EXPECT_EQ(path, home / "Music/Jazz_Fri_01_08_18_31.wav");
    EXPECT_GE(std::filesystem::file_size(path), 46u + 8820u); // at least one 50 ms buffer
    EXPECT_TRUE(Control<CBmpButton>(1037).isEnabled());
    EXPECT_EQ(window->StatusLine(), "Next Event: none");
}

TEST_F(MainWindowWireTest, EventThatCannotCreateItsFileNamesTheCause)
{
    ASSERT_TRUE(MakeWindow());
    auto event = Event("Jazz", kFriday1830 + 60, 2);
    event->locationIndex = 3; // a chosen file, in a folder removed since
    event->location = home / "Gone/jazz.wav";
    ASSERT_TRUE(scheduler->AddEvent(std::move(event)));
    clock.set(kFriday1830 + 61);
    window->OnScheduleTimer();
    EXPECT_FALSE(scheduler->IsRunning());
    EXPECT_FALSE(controller->IsRecording());
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{"The folder " + std::string(home / "Gone") + " does not exist."});
}

TEST_F(MainWindowWireTest, RecordingCutOffByTheLastRunIsRecoveredAndAnnouncedOnce)
{
    const std::string path = home / "Music/Jazz_Fri_01_08_18_01.wav";
    std::filesystem::create_directories(home / "Music");
    WriteFile(path, CutOffWav(176400, 176400 * 75)); // 75 s on disk, the header at 1 s
    controller->GetPreferences()->SetRecordDir(path);
    ASSERT_TRUE(MakeWindow());

    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
              "Recovered the recording that was cut off when Korvo last stopped: " + path + " (1:15).");
    EXPECT_EQ(prompter.messages[0].caption, "Korvo");
    EXPECT_EQ(prompter.messages[0].icon, MessageIcon::Information);
    ASSERT_EQ(scheduler->GetRecordedList().GetCount(), 1u);
    EXPECT_EQ(scheduler->GetRecordedList().GetFirstRecord()->location, path);
    EXPECT_NE(ReadFile(home / "Schedule.ini").find(path), std::string::npos); // listed on disk at once

    // The next start finds the file whole and listed: nothing more to say.
    window.reset();
    scheduler = std::make_unique<CScheduler>(host, clock);
    prompter.messages.clear();
    ASSERT_TRUE(MakeWindow());
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(scheduler->GetRecordedList().GetCount(), 1u);
}

TEST_F(MainWindowWireTest, CancelStopsTheRunningEvent)
{
    ASSERT_TRUE(MakeWindow());
    ASSERT_TRUE(scheduler->AddEvent(Event("Jazz", kFriday1830 + 60, 30)));
    clock.set(kFriday1830 + 61);
    window->OnScheduleTimer();
    ASSERT_TRUE(scheduler->IsRunning());
    ASSERT_TRUE(WaitForRecordedAudio()); // an empty file would not be listed
    window->OnCancelEvent();
    EXPECT_FALSE(scheduler->IsRunning());
    EXPECT_FALSE(controller->IsRecording());
    EXPECT_EQ(scheduler->GetRecordedList().GetCount(), 1u);
}

// Cancelled before any audio reached it, the event's file is empty: it is
// neither listed nor left behind.
TEST_F(MainWindowWireTest, AnEventCancelledBeforeAnyAudioListsNothing)
{
    ASSERT_TRUE(MakeWindow());
    ASSERT_TRUE(scheduler->AddEvent(Event("Jazz", kFriday1830 + 60, 30)));
    clock.set(kFriday1830 + 61);
    window->OnScheduleTimer();
    ASSERT_TRUE(scheduler->IsRunning());
    const std::string recording = controller->GetRecordingFileName();
    std::error_code error;
    if (std::filesystem::file_size(recording, error) > 0 || error)
        GTEST_SKIP() << "audio reached the file before the cancel";
    window->OnCancelEvent();
    if (std::filesystem::exists(recording)) // the writer got audio while it finished
        GTEST_SKIP() << "audio reached the file while it was finished";
    EXPECT_EQ(scheduler->GetRecordedList().GetCount(), 0u);
}

TEST_F(MainWindowWireTest, UnplugDuringAnInstantRecordingFilesWhatWasRecorded)
{
    ASSERT_TRUE(MakeWindow());
    window->OnInstantRecord();
    ASSERT_TRUE(controller->IsRecording());
    EXPECT_TRUE(Hear(0.3));
    receiver->unplug();
    ASSERT_TRUE(WaitUntil([&] { return !prompter.messages.empty(); }));
    EXPECT_FALSE(window->IsRecordLatched());
    ASSERT_EQ(scheduler->GetRecordedList().GetCount(), 1u);
    EXPECT_TRUE(std::filesystem::exists(scheduler->GetRecordedList().GetFirstRecord()->location));
}

// How the recordings on the small disk start: the Rec button, or a
// scheduled event (a second one waits an hour later).
enum class RecordingStart { Rec, ScheduledEvent };

void PrintTo(RecordingStart start, std::ostream* os)
{
    *os << (start == RecordingStart::Rec ? "Rec" : "ScheduledEvent");
}

// The music folder on a file system of its own, a few hundred KiB large,
// which a WAV recording fills within seconds. It needs the right to mount
// (the tests run as root); elsewhere the test is skipped.
class FullDiskTest : public MainWindowFixture, public ::testing::WithParamInterface<RecordingStart> {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        std::filesystem::create_directories(folder);
        mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=320k") == 0;
        controller->GetPreferences()->SetMyMusicDir(folder);
        controller->GetPreferences()->SetInstRecordFmt("WAV (Uncompressed)");
        controller->GetPreferences()->SetInstRecordLoc(0);
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        if (mounted)
            ::umount2(folder.c_str(), MNT_DETACH);
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Starts a recording the parameter's way and waits until the full disk
    // has ended it; false when it did not start or did not end.
    bool FillTheDisk()
    {
        if (GetParam() == RecordingStart::Rec) {
            window->OnInstantRecord();
            if (!controller->IsRecording())
                return false;
            QDeadlineTimer deadline(60000);
            while (controller->IsRecording() && !deadline.hasExpired()) {
                ui->drain();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            Settle();
            EXPECT_FALSE(window->IsRecordLatched());
            return !controller->IsRecording();
        }
        if (!scheduler->AddEvent(Event("Jazz", kFriday1830 + 60, 30)) ||
            !scheduler->AddEvent(Event("Blues", kFriday1830 + 3600, 30)))
            return false;
        clock.set(kFriday1830 + 61);
        window->OnScheduleTimer();
        if (!scheduler->IsRunning() || !controller->IsRecording())
            return false;
        if (!WaitUntil([&] { return !scheduler->IsRunning(); }))
            return false;
        EXPECT_FALSE(controller->IsRecording());
        EXPECT_EQ(scheduler->GetFirstEvent()->name, "Blues");
        return true;
    }

    // The parameter's way of starting the next recording, on the full disk;
    // it must not start.
    void RecordAgain()
    {
        if (GetParam() == RecordingStart::Rec) {
            window->OnInstantRecord();
            EXPECT_FALSE(controller->IsRecording());
            EXPECT_FALSE(window->IsRecordLatched());
        } else {
            clock.set(kFriday1830 + 3601);
            window->OnScheduleTimer();
            EXPECT_FALSE(scheduler->IsRunning());
        }
    }

    const std::string folder = home / "Small";
    bool mounted = false;
};

// Whichever way it started, the recording ends when the disk is full, says
// why and files what it recorded; the next one is refused before it makes a
// file, naming the folder.
TEST_P(FullDiskTest, AFullDiskEndsTheRecordingWithAMessageAndTheNextIsRefusedNamingTheFolder)
{
    if (!mounted)
        GTEST_SKIP() << "no right to mount a small file system";
    ASSERT_TRUE(MakeWindow());
    window->show();
    ASSERT_TRUE(FillTheDisk());
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(
        prompter.messages[0].text.rfind("Recording stopped: the disk holding " + folder + " is full.", 0), 0u)
        << prompter.messages[0].text;
    ASSERT_EQ(scheduler->GetRecordedList().GetCount(), 1u);
    const std::string kept = scheduler->GetRecordedList().GetFirstRecord()->location;
    EXPECT_GT(std::filesystem::file_size(kept), 44u);
    EXPECT_NE(prompter.messages[0].text.find(std::filesystem::path(kept).filename().string()),
              std::string::npos);

    const std::vector<std::string> before = Files();
    prompter.messages.clear();
    RecordAgain();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_NE(prompter.messages[0].text.find("no room left to record in " + folder), std::string::npos)
        << prompter.messages[0].text;
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(scheduler->GetRecordedList().GetCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Starts, FullDiskTest,
                         ::testing::Values(RecordingStart::Rec, RecordingStart::ScheduledEvent),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

// The time-shift cache on a file system smaller than the smallest buffer:
// when it fills up the window says so, the panel's controls go grey with
// time shift off, and the radio goes on live.
TEST_F(MainWindowWireTest, AFullTimeShiftDiskIsToldAndTheRadioGoesOnLive)
{
    const std::string cache = home / "cache";
    std::filesystem::create_directories(cache);
    if (::mount("tmpfs", cache.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "no right to mount a small file system";
    controller->GetPreferences()->SetTimeShiftCompressionQuality(3); // PCM fills it within seconds
    store.Load(home / "Schedule.ini");
    store.SetTimeShiftRecord(true);
    store.Save();
    ASSERT_TRUE(MakeWindow());
    window->show();
    ASSERT_TRUE(controller->IsTimeShiftOn());
    ASSERT_TRUE(WaitUntil([&] { return !prompter.messages.empty(); }));
    EXPECT_FALSE(controller->IsTimeShiftOn());
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text.rfind(
                  "Time shift stopped: the disk holding " + cache + "/korvo is full.", 0),
              0u)
        << prompter.messages[0].text;
    EXPECT_TRUE(Hear(0.5));
    window.reset();
    controller->Close();
    ::umount2(cache.c_str(), MNT_DETACH);
}

// A logout, a kill or a closed terminal ends the window program as Exit does:
// the running recordings are finished with a whole header and filed.
class QuitSignalTest : public MainWindowFixture, public ::testing::WithParamInterface<int> {};

TEST_P(QuitSignalTest, EndsLikeExitWithTheRecordingsFiled)
{
    ASSERT_TRUE(MakeWindow());
    bool exited = false;
    QObject::connect(window.get(), &CMainDlg::ExitRequested, [&] { exited = true; });
    CQuitSignals quitSignals([this](int) { window->OnExit(); });
    ASSERT_TRUE(quitSignals.IsValid());
    ASSERT_TRUE(scheduler->AddEvent(Event("Jazz", kFriday1830 + 60, 30)));
    clock.set(kFriday1830 + 61);
    window->OnScheduleTimer();
    ASSERT_TRUE(scheduler->IsRunning());
    ASSERT_TRUE(Hear(0.3));
    // The recording's branch runs beside the listener's and may start later
    // on a busy machine: the signal comes once audio has reached the file.
    const std::string recording = controller->GetRecordingFileName();
    ASSERT_TRUE(WaitUntil([&] {
        std::error_code error;
        const auto size = std::filesystem::file_size(recording, error);
        return !error && size > 44u;
    }));

    ASSERT_EQ(::raise(GetParam()), 0);
    ASSERT_TRUE(WaitUntil([&] { return exited; }));
    EXPECT_FALSE(controller->IsRecording());
    EXPECT_FALSE(scheduler->IsRunning());
    CUiState saved;
    ASSERT_EQ(saved.Load(home / "Schedule.ini"), S_OK);
    CScheduler reloaded(host, clock);
    reloaded.LoadSchedule(&saved);
    ASSERT_EQ(reloaded.GetRecordedList().GetCount(), 1u);
    const std::string path = reloaded.GetRecordedList().GetFirstRecord()->location;
    const std::string file = ReadFile(path);
    ASSERT_GT(file.size(), 44u);
    const auto riffSize = static_cast<std::uint32_t>(static_cast<unsigned char>(file[4])) |
                          static_cast<std::uint32_t>(static_cast<unsigned char>(file[5])) << 8 |
                          static_cast<std::uint32_t>(static_cast<unsigned char>(file[6])) << 16 |
                          static_cast<std::uint32_t>(static_cast<unsigned char>(file[7])) << 24;
    EXPECT_EQ(riffSize, file.size() - 8); // the header counts every byte written
}

// The start-up's "Recovered ..." message, or any modal dialog, is open when
// the signal comes: the dialog ends as Cancel would and the program then
// ends as Exit does, from the main loop.
TEST_P(QuitSignalTest, EndsAnOpenModalDialogFirst)
{
    ASSERT_TRUE(MakeWindow());
    window->show();
    bool exited = false;
    bool modalOpenAtExit = true;
    QObject::connect(window.get(), &CMainDlg::ExitRequested, [&] {
        exited = true;
        modalOpenAtExit = QApplication::activeModalWidget() != nullptr;
    });
    CQuitSignals quitSignals(
        [this](int) { ExitOutsideModalDialogs(window.get(), [this] { window->OnExit(); }); });
    ASSERT_TRUE(quitSignals.IsValid());
    ASSERT_TRUE(scheduler->AddEvent(Event("Jazz", kFriday1830 + 60, 30)));
    clock.set(kFriday1830 + 61);
    window->OnScheduleTimer();
    ASSERT_TRUE(scheduler->IsRunning());

    const int signal = GetParam();
    QTimer::singleShot(0, [signal] { ::raise(signal); }); // runs inside the message's own loop
    QtPrompter real;
    real.SetOwner(window.get());
    real.ShowMessage("Recovered recording Jazz (0:30).", "Korvo", MessageButtons::Ok,
                     MessageIcon::Information);
    // The message returned: the signal ended it.
    ASSERT_TRUE(WaitUntil([&] { return exited; }));
    EXPECT_FALSE(modalOpenAtExit);
    EXPECT_FALSE(controller->IsRecording());
    EXPECT_FALSE(scheduler->IsRunning());
    CUiState saved;
    ASSERT_EQ(saved.Load(home / "Schedule.ini"), S_OK);
    CScheduler reloaded(host, clock);
    reloaded.LoadSchedule(&saved);
    EXPECT_EQ(reloaded.GetRecordedList().GetCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return info.param == SIGTERM ? "Term" : "Hangup"; });

} // namespace
} // namespace korvo::test
