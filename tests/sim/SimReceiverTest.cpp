/*
 * Checks the simulated receiver through the same transport interface a client uses: commands go in
 * as seven-byte output reports, and status comes back as input reports. A status request makes the
 * receiver queue a report for every open handle, and it also moves a running seek by one step. The
 * receiver object is shared by the transport, its handles and the test, so tests can look at its
 * state directly and also make it fail, hang or vanish. The last test covers plug events, which
 * reach a listener through the UI queue.
 */
#include "sim/SimReceiver.h"

#include "platform/Band.h"
#include "platform/KorvoDeviceIds.h"
#include "platform/QueueUiDispatcher.h"
#include "sim/SimDeviceWatcher.h"
#include "sim/SimHidTransport.h"

#include <gtest/gtest.h>
#include <thread>

namespace korvo::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Output reports as the client builds them (written out here from the
// report tables, not taken from the client).
Bytes Tune(std::uint16_t word, std::uint8_t flags, bool seek = false)
{
    // Byte 0 is zero, byte 1 holds the command with the seek bit lowest, byte 2 the flags, and
    // bytes 3 and 4 the tuning word, high byte first. For FM the word is (kHz + 10750) / 12.5, so
    // 98700 gives 8756 or 0x2234. For AM it is kHz + 450, so 1000 gives 1450 or 0x05AA.
    return {0x00,
            static_cast<std::uint8_t>(0xC0 | (seek ? 1 : 0)),
            flags,
            static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word & 0xFF),
            0x00,
            0x00};
}
const Bytes kStatusRequest{0x00, 0x80, 0, 0, 0, 0, 0};

class SimReceiverTest : public ::testing::Test {
protected:
    // All writes go through host and status is read from reader. As reports are queued for both,
    // host keeps its own unread copies, which matters to a test that reads from host after calling
    // Status.
    HidWriteResult Write(const Bytes& report) { return host->write(report.data(), report.size(), 1000); }
    Bytes Read(HidDevice& device)
    {
        Bytes report;
        EXPECT_EQ(device.read(report), HidReadResult::Report);
        return report;
    }
    // A status request and the report it brings.
    Bytes Status()
    {
        EXPECT_EQ(Write(kStatusRequest), HidWriteResult::Written);
        return Read(*reader);
    }

    // The order matters: the transport is built from the receiver and the handles from the
    // transport, and they are destroyed in reverse. Two handles are therefore open before any test
    // begins.
    std::shared_ptr<SimReceiver> receiver = std::make_shared<SimReceiver>();
    SimHidTransport transport{receiver};
    std::unique_ptr<HidDevice> host = transport.open(SimReceiver::kPath);
    std::unique_ptr<HidDevice> reader = transport.open(SimReceiver::kPath);
};

TEST_F(SimReceiverTest, ListsTheReceiverBesideAnotherDeviceAndOpensOnlyIt)
{
    const auto found = transport.enumerate();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(found[0].vendorId, kKorvoVendorId);
    EXPECT_EQ(transport.open(found[0].path), nullptr);
    EXPECT_EQ(found[1].path, SimReceiver::kPath);
    EXPECT_EQ(found[1].vendorId, kKorvoVendorId);
    EXPECT_EQ(found[1].productId, kKorvoProductId);
    EXPECT_NE(found[1].interfaceName.find(kKorvoHardwareId), std::string::npos);
    // Just the two handles of the fixture count; the failed attempt to open the other device adds
    // none.
    EXPECT_EQ(receiver->openHandles(), 2);
}

TEST_F(SimReceiverTest, TunesFromTheTuneCommandAndReportsItBack)
{
    struct Case {
        const char* what;
        Bytes tune;
        bool fm;
        int kHz;
        Bytes status;
    } cases[] = {
        // Word 8756 with the client's fine tune of 50 is 98.7 MHz.
        {"FM 98.7", Tune(0x2234, 0x02), true, 98700, {0x00, 0x00, 0x02, 0x22, 0x34, 0x00, 0x00}},
        {"AM 1000", Tune(0x05AA, 0x12), false, 1000, {0x00, 0x00, 0x12, 0x05, 0xAA, 0x00, 0x00}},
        {"SW is an AM-type band",
         Tune(0x05AA, 0x33),
         false,
         1000,
         {0x00, 0x00, 0x33, 0x05, 0xAA, 0x00, 0x00}},
        {"aux flag mirrored", Tune(0x2234, 0x41), true, 98700, {0x00, 0x00, 0x41, 0x22, 0x34, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        // The cases run on one receiver in turn, so each must fully replace the band and frequency
        // of the one before. The flag 0x10 selects an AM-type band, 0x40 is the aux flag, and the
        // status must repeat the flag byte unchanged.
        EXPECT_EQ(Write(c.tune), HidWriteResult::Written) << c.what;
        EXPECT_EQ(receiver->fm(), c.fm) << c.what;
        EXPECT_EQ(receiver->frequencyKHz(), c.kHz) << c.what;
        EXPECT_EQ(receiver->tuning()->fm(), c.fm) << c.what;
        EXPECT_EQ(receiver->tuning()->kHz(), c.kHz) << c.what;
        EXPECT_EQ(Status(), c.status) << c.what;
    }
}

TEST_F(SimReceiverTest, DrivesBothLights)
{
    // Command 0xA0 takes the brightness from byte 2. The record light has no data byte: the lowest
    // bit of the command switches it, so 0xA9 is on and 0xA8 is off.
    EXPECT_EQ(Write({0x00, 0xA0, 0x7F, 0, 0, 0, 0}), HidWriteResult::Written);
    EXPECT_EQ(receiver->lightLevel(), 127);
    EXPECT_EQ(Write({0x00, 0xA9, 0, 0, 0, 0, 0}), HidWriteResult::Written);
    EXPECT_TRUE(receiver->recordLight());
    EXPECT_EQ(Write({0x00, 0xA8, 0, 0, 0, 0, 0}), HidWriteResult::Written);
    EXPECT_FALSE(receiver->recordLight());
    EXPECT_EQ(Write({0x00, 0xA0, 0x00, 0, 0, 0, 0}), HidWriteResult::Written);
    EXPECT_EQ(receiver->lightLevel(), 0);
    EXPECT_EQ(receiver->writtenReports().size(), 4u);
}

TEST_F(SimReceiverTest, SeeksOneStepPerStatusRequestAndStopsAtAStationStrongEnough)
{
    // Seek up from 98.75 MHz, threshold code 10 (threshold 1).
    ASSERT_EQ(Write(Tune(0x2238, 0x82, true)), HidWriteResult::Written);
    EXPECT_TRUE(receiver->seeking());
    EXPECT_EQ(receiver->frequencyKHz(), 98750);

    // A step covers 1000 kHz, here 98750 to 99750, and ends early at the first station strong
    // enough inside it. The same report that made the step already shows the seek as finished.
    const Bytes last = Status();
    EXPECT_EQ(last[1] & 1, 0) << "99.5 MHz is one step away";
    EXPECT_EQ(last[2], 0x82);
    EXPECT_EQ(receiver->frequencyKHz(), 99500);
    EXPECT_EQ(receiver->tuning()->kHz(), 99500);

    // Threshold code 11 (threshold 3) skips the weak stations; step() moves
    // the seek like a status request.
    ASSERT_EQ(Write(Tune(0x2238, 0x83, true)), HidWriteResult::Written);
    receiver->step();
    EXPECT_TRUE(receiver->seeking());
    EXPECT_EQ(receiver->frequencyKHz(), 99750);
    const Bytes moving = Status();
    EXPECT_EQ(moving[1] & 1, 1);
    EXPECT_EQ(receiver->frequencyKHz(), 100750);
    const Bytes done = Status();
    EXPECT_EQ(done[1] & 1, 0);
    EXPECT_EQ(receiver->frequencyKHz(), 101100);
    EXPECT_EQ((done[3] << 8 | done[4]), 8948); // (101100 + 10750) / 12.5
}

TEST_F(SimReceiverTest, ASeekStartsAtTheTunedFrequencyAndEndsAtTheBandEdgeWithoutAStation)
{
    // A plan with one strong FM station and one weak AM station, so that the outcome of each seek
    // depends on nothing but these two.
    const BandPlan plan({{true, 90000, 80, 440.0, "Only"}, {false, 1000, 20, 330.0, "Weak"}});
    auto own = std::make_shared<SimReceiver>(nullptr, plan);
    SimHidTransport t{own};
    auto h = t.open(SimReceiver::kPath);
    // ASSERT_EQ needs a function that returns void and leaves only this lambda, so a failed write
    // is reported while the test goes on.
    const auto send = [&](const Bytes& r) {
        ASSERT_EQ(h->write(r.data(), r.size(), 1000), HidWriteResult::Written);
    };

    send(Tune(0x1F7C, 0x83, true)); // seek up from exactly 90.0 MHz: the station there counts
    EXPECT_EQ(own->frequencyKHz(), 90000);
    own->step();
    EXPECT_FALSE(own->seeking());
    EXPECT_EQ(own->frequencyKHz(), 90000);

    send(Tune(0x2234, 0x83, true)); // up from 98.7 MHz: nothing strong enough above
    // The limit of 50 steps keeps a seek that never ends from hanging the test; at 1000 kHz a step
    // the FM band needs far fewer.
    for (int i = 0; i < 50 && own->seeking(); ++i)
        own->step();
    EXPECT_FALSE(own->seeking());
    EXPECT_EQ(own->frequencyKHz(), kFmRange.maxKHz);

    // The flags lack 0x80, so this seek runs downward. It starts on the weak station itself, which
    // doesn't count at this threshold, and so continues to the lower edge of the AM band.
    send(Tune(1450, 0x13)); // AM 1000 kHz, then seek down with threshold code 11
    send(Tune(1450, 0x13, true));
    for (int i = 0; i < 50 && own->seeking(); ++i)
        own->step();
    EXPECT_EQ(own->frequencyKHz(), kAmRange.minKHz);
}

TEST_F(SimReceiverTest, EveryOpenHandleGetsEveryStatusReport)
{
    ASSERT_EQ(Write(kStatusRequest), HidWriteResult::Written);
    EXPECT_EQ(Read(*reader), Read(*host));
}

TEST_F(SimReceiverTest, CancelWakesAPendingReadAndStaysInForce)
{
    // Starts as Report so that a read which never finishes its work can't look cancelled. The
    // thread writes it and the test reads it only after join, which keeps the two from touching it
    // at the same time.
    HidReadResult result = HidReadResult::Report;
    std::thread t([&] {
        Bytes r;
        result = reader->read(r);
    });
    // Makes sure the thread is really blocked in read. Without this the cancel could come first,
    // and the test would no longer cover waking a waiting reader.
    ASSERT_TRUE(receiver->waitForPendingRead(10000));
    reader->cancelRead();
    t.join();
    EXPECT_EQ(result, HidReadResult::Cancelled);
    // A report is now available to every handle, yet the cancelled one still answers Cancelled, so
    // cancelling can't be undone by new data.
    ASSERT_EQ(Write(kStatusRequest), HidWriteResult::Written);
    Bytes r;
    EXPECT_EQ(reader->read(r), HidReadResult::Cancelled);
}

TEST_F(SimReceiverTest, StatusReportsOfTheWrongLengthOnRequest)
{
    for (const std::size_t length : {6u, 8u}) {
        // The odd length applies to one report and then lapses, so the second request brings the
        // usual seven bytes without any reset by the test.
        receiver->setNextStatusLength(length);
        EXPECT_EQ(Status().size(), length);
        EXPECT_EQ(Status().size(), 7u) << "only the next report is wrong";
    }
}

TEST_F(SimReceiverTest, UnplugFailsOpenHandlesAndReplugGivesAFreshReceiver)
{
    // The record light is switched on so that its being off after replug shows a receiver with its
    // state reset, not the old one reconnected.
    ASSERT_EQ(Write({0x00, 0xA9, 0, 0, 0, 0, 0}), HidWriteResult::Written);
    HidReadResult result = HidReadResult::Report;
    std::thread t([&] {
        Bytes r;
        result = reader->read(r);
    });
    ASSERT_TRUE(receiver->waitForPendingRead(10000));
    receiver->unplug();
    t.join();
    EXPECT_EQ(result, HidReadResult::Failed);
    EXPECT_EQ(Write(kStatusRequest), HidWriteResult::Failed);
    // The one device left is the unrelated one, which stays listed while the receiver is away.
    EXPECT_EQ(transport.enumerate().size(), 1u);
    EXPECT_EQ(transport.open(SimReceiver::kPath), nullptr);

    receiver->replug();
    EXPECT_FALSE(receiver->recordLight());
    EXPECT_EQ(Write(kStatusRequest), HidWriteResult::Failed) << "old handles stay dead";
    auto fresh = transport.open(SimReceiver::kPath);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->write(kStatusRequest.data(), kStatusRequest.size(), 1000), HidWriteResult::Written);
}

TEST_F(SimReceiverTest, FailingAndHangingWrites)
{
    receiver->setFailWrites(true);
    // A failed write must have no effect on the receiver, so the light stays at 0.
    EXPECT_EQ(Write({0x00, 0xA0, 0x7F, 0, 0, 0, 0}), HidWriteResult::Failed);
    EXPECT_EQ(receiver->lightLevel(), 0);
    receiver->setFailWrites(false);

    receiver->setHangWrites(true);
    // A hung write is held back, not lost: it times out for the caller and changes nothing until
    // it is released.
    EXPECT_EQ(Write({0x00, 0xA0, 0x7F, 0, 0, 0, 0}), HidWriteResult::TimedOut);
    EXPECT_EQ(receiver->lightLevel(), 0);
    receiver->setHangWrites(false);
    // Hanging is switched off already, but the earlier write still occupies the handle. This
    // second command is dropped for good, so after the release the brightness is 127 while the
    // record light remains off.
    EXPECT_EQ(Write({0x00, 0xA9, 0, 0, 0, 0, 0}), HidWriteResult::TimedOut) << "busy with the hung write";
    receiver->releaseHungWrites();
    EXPECT_EQ(receiver->lightLevel(), 127);
    EXPECT_FALSE(receiver->recordLight());
    EXPECT_EQ(Write({0x00, 0xA9, 0, 0, 0, 0, 0}), HidWriteResult::Written);
    EXPECT_TRUE(receiver->recordLight());
}

TEST_F(SimReceiverTest, OpensBeyondTheLimitFail)
{
    // The fixture's two handles already use up the limit, so a third open fails until one of them
    // is closed.
    receiver->setMaxOpenHandles(2);
    EXPECT_EQ(transport.open(SimReceiver::kPath), nullptr);
    reader.reset();
    EXPECT_NE(transport.open(SimReceiver::kPath), nullptr);
}

TEST(SimDeviceWatcher, PostsPlugEventsWithTheReceiversNameUntilTheRegistrationGoes)
{
    auto receiver = std::make_shared<SimReceiver>();
    auto ui = std::make_shared<QueueUiDispatcher>();
    SimDeviceWatcher watcher(receiver, ui);
    // Declared before the registration, whose callback refers to it, so it outlives the callback
    // at the end of the test.
    std::vector<std::pair<DeviceEvent, std::string>> heard;
    auto registration = watcher.watch([&](DeviceEvent e, const DeviceBroadcast& d) {
        EXPECT_EQ(d.deviceType, DBT_DEVTYP_DEVICEINTERFACE);
        heard.emplace_back(e, d.name);
    });
    ASSERT_NE(registration, nullptr);
    // Both events are only queued at this point. Draining the queue delivers them in the order
    // they happened, each with the interface name of the receiver.
    receiver->unplug();
    receiver->replug();
    EXPECT_TRUE(heard.empty()) << "delivered on the UI thread only";
    ui->drain();
    const std::string name = SimReceiver::InterfaceName();
    EXPECT_EQ(heard, (std::vector<std::pair<DeviceEvent, std::string>>{{DBT_DEVICEREMOVECOMPLETE, name},
                                                                       {DBT_DEVICEARRIVAL, name}}));
    receiver->unplug();
    // The first event was queued while the registration existed and the second comes after it is
    // gone. Neither may reach the callback, so the count stays at 2 after the queue is drained.
    registration.reset(); // an event already on its way is dropped
    receiver->replug();
    ui->drain();
    EXPECT_EQ(heard.size(), 2u);
}

} // namespace
} // namespace korvo::sim
