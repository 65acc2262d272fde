/*
 * Tests the life of a radio: Open takes the "Korvo" lock and two handles and starts the reader
 * thread, and Close or the destructor gives them back. A status request makes the receiver answer,
 * the reader thread queues the answer for the UI thread, and it takes effect when the test drains
 * that queue. Where the timing of the reader matters, a test waits for a known state before it
 * goes on. The Connectivity tests leave out the watcher and the queue and pass arrivals and
 * removals straight to OnDeviceChange, whose announced flags are shared by the whole process.
 */
#include "platform/KorvoDeviceIds.h"
#include "platform/NamedMutex.h"
#include "tests/device/RadioTestSupport.h"
#include "tests/support/LockHolder.h"

#include <functional>
#include <gtest/gtest.h>

namespace korvo {
namespace {

using test::Bytes;

class OpenClose : public test::RadioOnSim {
protected:
    // Tries to take the lock itself. A lock it gets is given back when the local mutex goes out of
    // scope, so asking does not block a later Open.
    bool RadioLockIsFree()
    {
        NamedMutex m;
        return m.acquire("Korvo") == S_OK;
    }
};

TEST_F(OpenClose, OpenSendsTheStateOnceAndASecondOpenDoesNothing)
{
    radio.SetBandAndFrequency(kBandFM, 98700);
    ASSERT_EQ(radio.Open(), S_OK);
    EXPECT_TRUE(radio.IsConnected());
    EXPECT_EQ(receiver->writtenReports(), (std::vector<Bytes>{{0x00, 0xC0, 0x02, 0x22, 0x34, 0x00, 0x00}}));
    EXPECT_EQ(receiver->openHandles(), 2);
    EXPECT_FALSE(RadioLockIsFree());

    EXPECT_EQ(radio.Open(), S_OK);
    EXPECT_EQ(receiver->writtenReports().size(), 1u);
    EXPECT_EQ(receiver->openHandles(), 2);

    radio.Close();
    EXPECT_FALSE(radio.IsConnected());
    EXPECT_EQ(receiver->openHandles(), 0);
    EXPECT_TRUE(RadioLockIsFree());
    radio.Close(); // closing twice is harmless
    EXPECT_FALSE(radio.IsConnected());
}

TEST_F(OpenClose, EveryCommandOnAClosedRadioWritesNothingAndSucceeds)
{
    const std::vector<std::pair<const char*, std::function<HResult()>>> commands{
        {"Tune", [&] { return radio.Tune(); }},
        {"RequestStatus", [&] { return radio.RequestStatus(); }},
        {"SetLightLevel", [&] { return radio.SetLightLevel(127); }},
        {"SetRecordLight", [&] { return radio.SetRecordLight(true); }},
        {"SeekUp",
         [&] {
             // The lambda supplies S_OK itself, so for the two seeks the list tests just that
             // nothing is written.
             radio.SeekUp();
             return S_OK;
         }},
        {"SeekDown",
         [&] {
             radio.SeekDown();
             return S_OK;
         }},
    };
    const auto runAll = [&](const char* when) {
        for (const auto& [name, command] : commands)
            EXPECT_EQ(command(), S_OK) << name << when;
    };
    runAll(" before any open");
    EXPECT_TRUE(receiver->writtenReports().empty());

    ASSERT_EQ(radio.Open(), S_OK);
    radio.Close();
    // Open has written its tune command by now, so the later count is compared with this one and
    // not with zero.
    const auto before = receiver->writtenReports().size();
    runAll(" after a close");
    EXPECT_EQ(receiver->writtenReports().size(), before);
}

TEST_F(OpenClose, StateChangedWhileClosedGoesOutWithTheNextOpen)
{
    radio.SetBandAndFrequency(kBandFM, 98700);
    // SeekUp stores 98750 and the search mode although nothing can be sent. Open builds its tune
    // command from that state and so starts the seek.
    radio.SeekUp();
    EXPECT_EQ(radio.GetSearchMode(), kSearchUp);
    ASSERT_EQ(radio.Open(), S_OK);
    EXPECT_EQ(LastWritten(), (Bytes{0x00, 0xC1, 0x82, 0x22, 0x38, 0x00, 0x00}));
}

TEST_F(OpenClose, WithoutTheReceiverOpenFailsReleasesEverythingAndAPlugInIsAnnounced)
{
    receiver->unplug();
    radio.Attach(&recorder);
    radio.SetDeviceNotifyWindow(&target);
    EXPECT_EQ(radio.Open(), E_FAIL);
    EXPECT_FALSE(radio.IsConnected());
    EXPECT_EQ(receiver->openHandles(), 0);
    EXPECT_TRUE(RadioLockIsFree());

    receiver->replug();
    // The notify target was set before the failed Open and stays in effect after it; draining the
    // queue lets the arrival through to the observer.
    ui->drain();
    EXPECT_EQ(recorder.Codes(), (std::vector<std::uint16_t>{NotifyCode::DeviceArrived}));
    EXPECT_EQ(radio.Open(), S_OK);
    radio.Detach(&recorder);
}

TEST_F(OpenClose, ASecondHandleThatCannotBeOpenedReleasesTheFirst)
{
    // With a limit of one, the first handle opens and the second fails, so Open has to undo a
    // half-made connection, lock included, before anything is sent.
    receiver->setMaxOpenHandles(1);
    EXPECT_EQ(radio.Open(), E_FAIL);
    EXPECT_EQ(receiver->openHandles(), 0);
    EXPECT_TRUE(RadioLockIsFree());
    EXPECT_TRUE(receiver->writtenReports().empty());
}

TEST_F(OpenClose, AnotherProcessHoldingTheRadioGives183AndOpensNothing)
{
    test::LockHolder other("Korvo");
    ASSERT_TRUE(other.acquired());
    // ERROR_ALREADY_EXISTS is 183. It lets a caller tell a radio in use from a missing receiver,
    // for which Open gives E_FAIL.
    EXPECT_EQ(radio.Open(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(radio.IsConnected());
    EXPECT_EQ(receiver->openHandles(), 0);
    other.stop();
    EXPECT_EQ(radio.Open(), S_OK);
}

TEST_F(OpenClose, AnotherRadioInThisProcessAlsoGives183)
{
    CUsbRadio second{UsbRadioSeams{std::make_shared<sim::SimHidTransport>(receiver), nullptr, ui}};
    ASSERT_EQ(radio.Open(), S_OK);
    EXPECT_EQ(second.Open(), ERROR_ALREADY_EXISTS);
    // Both radios share one receiver, so the two handles counted here are those of the first; the
    // second was refused before it opened any.
    EXPECT_EQ(receiver->openHandles(), 2);
}

TEST_F(OpenClose, CloseWakesAPendingReadAndNothingIsApplied)
{
    radio.Attach(&recorder);
    ASSERT_EQ(radio.Open(), S_OK);
    // Without this wait Close could run before the reader blocks, and waking a blocked read would
    // go untested.
    ASSERT_TRUE(receiver->waitForPendingRead(10000));
    radio.Close();
    EXPECT_EQ(receiver->openHandles(), 0);
    EXPECT_EQ(ui->drain(), 0);
    EXPECT_TRUE(recorder.heard.empty());
    radio.Detach(&recorder);
}

TEST_F(OpenClose, AReportHandedOverButNotYetAppliedIsDroppedByClose)
{
    radio.Attach(&recorder);
    radio.SetFrequency(99000);
    ASSERT_EQ(radio.Open(), S_OK);
    ASSERT_EQ(radio.RequestStatus(), S_OK);
    // The reader's second read starts once the report is queued for the UI
    // thread; close before the UI thread gets to it.
    ASSERT_TRUE(receiver->waitForReadCalls(2, 10000));
    ASSERT_EQ(ui->pending(), 1u);
    // The entry is already queued here, so stopping the reader thread alone would not be enough to
    // keep the report from being applied.
    radio.Close();
    recorder.heard.clear();
    ui->drain();
    EXPECT_TRUE(recorder.heard.empty());
    radio.Detach(&recorder);
}

TEST_F(OpenClose, AReportOfTheWrongLengthEndsTheReaderForGood)
{
    // One byte short, then one byte long, on the same radio: the second pass also shows that Close
    // and Open work after the reader has ended by itself.
    for (const std::size_t length : {6u, 8u}) {
        radio.SetFrequency(99000);
        ASSERT_EQ(radio.Open(), S_OK);
        receiver->setNextStatusLength(length);
        ASSERT_EQ(radio.RequestStatus(), S_OK);
        ASSERT_TRUE(radio.WaitForReaderEnd(10000)) << length;
        EXPECT_EQ(ui->drain(), 0) << length;

        // The radio stays open; requests still go out, nobody reads the answers.
        EXPECT_TRUE(radio.IsConnected());
        // The receiver counts requests over both passes, so the check is for one more than before.
        const auto requests = receiver->statusRequests();
        EXPECT_EQ(radio.RequestStatus(), S_OK);
        EXPECT_EQ(receiver->statusRequests(), requests + 1);

        radio.Close(); // the thread is gone already: nothing to wait for
        EXPECT_EQ(ui->drain(), 0) << length;
        EXPECT_EQ(radio.GetFrequency(), 99000);
        EXPECT_EQ(receiver->openHandles(), 0);
    }
}

TEST_F(OpenClose, AWriteThatFailsAtOnceGivesEFailAndChangesNothing)
{
    radio.SetFrequency(98700);
    ASSERT_EQ(radio.Open(), S_OK);
    // Set after Open, because Open writes a tune command itself.
    receiver->setFailWrites(true);
    EXPECT_EQ(radio.Tune(), E_FAIL);
    EXPECT_EQ(radio.RequestStatus(), E_FAIL);
    EXPECT_EQ(radio.SetLightLevel(127), E_FAIL);
    EXPECT_EQ(radio.SetRecordLight(true), E_FAIL);
    EXPECT_EQ(radio.GetFrequency(), 98700);
    EXPECT_EQ(receiver->lightLevel(), 0);
    EXPECT_FALSE(receiver->recordLight());
    EXPECT_TRUE(radio.IsConnected());
}

TEST_F(OpenClose, AHangingWriteStillSucceedsAndTheNextOneArrivesIntact)
{
    ASSERT_EQ(radio.Open(), S_OK);
    receiver->setHangWrites(true);
    // A write that does not finish counts as sent, unlike one that fails at once, so S_OK here
    // does not mean that the receiver has the report.
    EXPECT_EQ(radio.SetRecordLight(true), S_OK);
    EXPECT_EQ(radio.SetLightLevel(5), S_OK); // the receiver is still busy: dropped
    receiver->setHangWrites(false);
    receiver->releaseHungWrites();
    EXPECT_EQ(radio.SetLightLevel(127), S_OK);

    const auto written = receiver->writtenReports();
    ASSERT_GE(written.size(), 2u);
    // The last two reports are the held record light and the final level. Level 5 left no report
    // between them, and the later commands did not overwrite the bytes of the held write.
    EXPECT_EQ(written[written.size() - 2], (Bytes{0x00, 0xA9, 0, 0, 0, 0, 0}));
    EXPECT_EQ(written.back(), (Bytes{0x00, 0xA0, 0x7F, 0, 0, 0, 0}));
    EXPECT_TRUE(receiver->recordLight());
    EXPECT_EQ(receiver->lightLevel(), 127);
}

TEST_F(OpenClose, PullingTheReceiverOutEndsTheReaderAndIsAnnounced)
{
    radio.Attach(&recorder);
    radio.SetDeviceNotifyWindow(&target);
    ASSERT_EQ(radio.Open(), S_OK);
    receiver->unplug();
    ASSERT_TRUE(radio.WaitForReaderEnd(10000));
    ui->drain();
    EXPECT_EQ(recorder.Codes(), (std::vector<std::uint16_t>{NotifyCode::DeviceRemoved}));
    EXPECT_TRUE(radio.IsConnected()); // until an observer closes it
    // The radio still counts as open, so the request is really attempted and fails; on a closed
    // radio it would return S_OK.
    EXPECT_EQ(radio.RequestStatus(), E_FAIL);

    radio.Close();
    // The registration outlives Close: plugging in again is still noticed.
    receiver->replug();
    ui->drain();
    EXPECT_EQ(recorder.Codes(),
              (std::vector<std::uint16_t>{NotifyCode::DeviceRemoved, NotifyCode::DeviceArrived}));
    EXPECT_EQ(radio.Open(), S_OK);
    EXPECT_EQ(receiver->openHandles(), 2);
    radio.Detach(&recorder);
}

TEST_F(OpenClose, DestroyingAnOpenRadioClosesIt)
{
    auto other = std::make_unique<CUsbRadio>(
        UsbRadioSeams{std::make_shared<sim::SimHidTransport>(receiver), nullptr, ui});
    ASSERT_EQ(other->Open(), S_OK);
    // The destructor has to deal with a reader blocked in a read, as Close does; a thread still
    // running would go on using a destroyed radio.
    ASSERT_TRUE(receiver->waitForPendingRead(10000));
    other.reset();
    EXPECT_EQ(receiver->openHandles(), 0);
    EXPECT_TRUE(RadioLockIsFree());
}

// --- Arrival and removal --------------------------------------------------------

class Connectivity : public test::RadioOnSim {
protected:
    struct Event {
        DeviceEvent event;
        std::uint32_t type;
        std::string name;
    };

    void Send(const Event& e)
    {
        DeviceBroadcast data{e.type, e.name};
        radio.OnDeviceChange(e.event, &data);
    }

    static inline const std::string kOurs = sim::SimReceiver::InterfaceName();
};

// Each kind has a flag that silences repeats; announcing one kind sets its flag and clears the
// other's. Arrival, removal, arrival is therefore announced three times and ends with the arrival
// flag set, while two arrivals give one notice. Event, type and name must all fit, and the name is
// compared with regard to case; if one does not fit, both flags stay as they were.
TEST_F(Connectivity, EachKindIsAnnouncedOnceUntilTheOtherKindComes)
{
    const Event arrival{DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, kOurs};
    const Event removal{DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE, kOurs};
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::vector<std::uint16_t> announced;
        bool arrivalFlag;
        bool removalFlag;
    } cases[] = {
        {"two arrivals", {arrival, arrival}, {NotifyCode::DeviceArrived}, true, false},
        {"arrival, removal, arrival",
         {arrival, removal, arrival},
         {NotifyCode::DeviceArrived, NotifyCode::DeviceRemoved, NotifyCode::DeviceArrived},
         true,
         false},
        {"two removals", {removal, removal}, {NotifyCode::DeviceRemoved}, false, true},
        {"another device",
         {{DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, "HID#Vid_046d&Pid_c52b#hidraw0"}},
         {},
         false,
         false},
        {"the hardware ID in another case",
         {{DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, "HID#VID_1209&PID_4B52"}},
         {},
         false,
         false},
        {"not a device interface", {{DBT_DEVICEARRIVAL, 3, kOurs}}, {}, false, false},
        {"device nodes changed",
         {{DBT_DEVNODES_CHANGED, DBT_DEVTYP_DEVICEINTERFACE, kOurs}},
         {},
         false,
         false},
    };
    radio.Attach(&recorder);
    for (const auto& c : cases) {
        // The flags are static and would carry over from the row before.
        CUsbRadio::ResetAnnouncedFlags();
        recorder.heard.clear();
        for (const auto& e : c.events)
            Send(e);
        EXPECT_EQ(recorder.Codes(), c.announced) << c.what;
        EXPECT_EQ(CUsbRadio::ArrivalAnnounced(), c.arrivalFlag) << c.what;
        EXPECT_EQ(CUsbRadio::RemovalAnnounced(), c.removalFlag) << c.what;
    }
    radio.OnDeviceChange(DBT_DEVICEARRIVAL, nullptr); // no data: nothing
    radio.Detach(&recorder);
}

TEST_F(Connectivity, WithoutObserversNothingIsAnnouncedAndOnlyTheOppositeFlagClears)
{
    radio.Attach(&recorder);
    Send({DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, kOurs});
    radio.Detach(&recorder);

    // The unheard removal still clears the arrival flag, so a later arrival can be announced
    // again.
    Send({DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE, kOurs});
    EXPECT_FALSE(CUsbRadio::ArrivalAnnounced());
    EXPECT_FALSE(CUsbRadio::RemovalAnnounced());

    // Nothing remembered the unheard removal: the next one is announced.
    radio.Attach(&recorder);
    Send({DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE, kOurs});
    EXPECT_EQ(recorder.Codes(),
              (std::vector<std::uint16_t>{NotifyCode::DeviceArrived, NotifyCode::DeviceRemoved}));
    radio.Detach(&recorder);
}

TEST_F(Connectivity, TheFlagsAreSharedByEveryRadioOfTheProcess)
{
    // A radio with empty seams can still take device events. The first radio's announcement sets
    // the shared flag, so this one's observer hears nothing.
    CUsbRadio other{UsbRadioSeams{}};
    test::Recorder otherRecorder;
    radio.Attach(&recorder);
    other.Attach(&otherRecorder);
    Send({DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, kOurs});
    DeviceBroadcast data{DBT_DEVTYP_DEVICEINTERFACE, kOurs};
    other.OnDeviceChange(DBT_DEVICEARRIVAL, &data);
    EXPECT_EQ(recorder.Count(NotifyCode::DeviceArrived), 1);
    EXPECT_TRUE(otherRecorder.heard.empty());
    other.Detach(&otherRecorder);
    radio.Detach(&recorder);
}

TEST(DeviceIds, TheHardwareIdMatchesTheVendorAndProduct)
{
    char expected[32];
    // %04x pads to four lower-case digits. Device names are compared with regard to case, so the
    // literal ID has to keep exactly this form.
    std::snprintf(expected, sizeof expected, "Vid_%04x&Pid_%04x", kKorvoVendorId, kKorvoProductId);
    EXPECT_STREQ(kKorvoHardwareId, expected);
}

} // namespace
} // namespace korvo
