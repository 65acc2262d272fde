/*
 * Tests HID access without the hardware. A HidrawDevice gets one end of a socket pair and the test
 * plays the device on the other, so lost peers, cancelled reads and blocked writes can be produced
 * on demand. The descriptor and udev parsers are checked with tables of input and expected result,
 * and need no device at all. Only the last test asks the real system, and it accepts a machine
 * with no HID devices.
 */
#include "platform/HidrawDevice.h"
#include "platform/HidrawTransport.h"
#include "platform/QueueUiDispatcher.h"
#include "platform/UdevDeviceWatcher.h"
#include "platform/UdevHidProperties.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korvo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One end for a HidrawDevice, the other played by the test as the device.
// SOCK_SEQPACKET keeps report boundaries as hidraw does.
struct SocketPair {
    SocketPair()
    {
        int fds[2];
        // The ASSERT macros return from the function and cannot be used in a constructor, so a
        // failed setup ends the process.
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0)
            std::abort();
        hostFd = fds[0];
        peer = fds[1];
    }
    ~SocketPair()
    {
        // Once a device was made, it owns this descriptor. Closing it here as well could hit an
        // unrelated file that has been given the same number.
        if (!given)
            ::close(hostFd);
        if (peer >= 0)
            ::close(peer);
    }
    std::unique_ptr<HidrawDevice> Device(bool numbered = false)
    {
        // Call this once for each pair, since two devices would both own the same descriptor.
        given = true;
        return std::make_unique<HidrawDevice>(hostFd, numbered);
    }
    void PeerSends(const Bytes& bytes)
    {
        // One send makes one packet and so one report. ASSERT needs a function that returns void,
        // which is why the result is not handed back.
        ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    }
    Bytes PeerReceives()
    {
        std::uint8_t buffer[512];
        const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
        // An error and a closed other end both come back as an empty report, because recv returns
        // 0 for the latter.
        return n < 0 ? Bytes{} : Bytes(buffer, buffer + n);
    }
    // Makes the device side's writes block, as a device that takes no reports.
    int FillHostSide()
    {
        // A small send buffer fills up after few packets.
        int small = 4096;
        ::setsockopt(hostFd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        const Bytes filler(7, 0xEE);
        int filled = 0;
        // MSG_DONTWAIT turns a full buffer into a failed send instead of a hang. The count tells
        // the test how many packets it must receive before the next report can come through.
        while (::send(hostFd, filler.data(), filler.size(), MSG_DONTWAIT) == ssize_t(filler.size()))
            ++filled;
        return filled;
    }

    int hostFd = -1;
    int peer = -1;
    bool given = false;
};

class HidrawOverSocket : public ::testing::Test {
protected:
    void SetUp() override { ::signal(SIGPIPE, SIG_IGN); } // a closed peer gives EPIPE instead
    std::unique_ptr<HidrawDevice> Device(bool numbered = false) { return pair.Device(numbered); }
    void PeerSends(const Bytes& bytes) { pair.PeerSends(bytes); }
    Bytes PeerReceives() { return pair.PeerReceives(); }

    SocketPair pair;
};

TEST_F(HidrawOverSocket, WritesTheWholeReportWithItsIdByteFirst)
{
    auto device = Device();
    const Bytes tune{0x00, 0xC0, 0x02, 0x22, 0x34, 0x00, 0x00};
    EXPECT_EQ(device->write(tune.data(), tune.size(), 1000), HidWriteResult::Written);
    EXPECT_EQ(PeerReceives(), tune);
}

TEST_F(HidrawOverSocket, ReadsPutTheReportIdBackOnlyForUnnumberedReports)
{
    // With unnumbered reports, six bytes sent are read as seven with 0x00 in front; with numbered
    // ones, the seven bytes sent already start with ID 0x03 and come back unchanged.
    struct Case {
        bool numbered;
        Bytes sent;
        Bytes read;
    } cases[] = {
        {false, {0x01, 0x02, 0x22, 0x34, 0x00, 0x00}, {0x00, 0x01, 0x02, 0x22, 0x34, 0x00, 0x00}},
        // A real 5- or 7-byte payload stays a wrong length after the ID byte.
        {false, {0x01, 0x02, 0x22, 0x34, 0x00}, {0x00, 0x01, 0x02, 0x22, 0x34, 0x00}},
        {false, Bytes(7, 0x11),
         [] {
             // Eight bytes with the first set to 0: the ID byte followed by the seven payload
             // bytes of 0x11.
             Bytes b(8, 0x11);
             b[0] = 0;
             return b;
         }()},
        {true, {0x03, 0x01, 0x02, 0x22, 0x34, 0x00, 0x00}, {0x03, 0x01, 0x02, 0x22, 0x34, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        // Each case gets its own pair because the device takes over the descriptor.
        SocketPair sockets;
        auto device = sockets.Device(c.numbered);
        sockets.PeerSends(c.sent);
        Bytes report;
        EXPECT_EQ(device->read(report), HidReadResult::Report);
        EXPECT_EQ(report, c.read) << "numbered " << c.numbered << ", " << c.sent.size() << " bytes sent";
    }
}

TEST_F(HidrawOverSocket, CancelWakesAPendingReadAndStaysInForce)
{
    auto device = Device();
    // Starts as a value the test does not expect, so a read that failed to set it could not pass.
    HidReadResult result = HidReadResult::Report;
    std::thread reader([&] {
        Bytes report;
        result = device->read(report);
    });
    // This may run before or after the reader has entered read. Both orders must end in Cancelled,
    // so a cancel that comes early may not be lost.
    device->cancelRead();
    reader.join();
    EXPECT_EQ(result, HidReadResult::Cancelled);

    // Even with a report waiting, a cancelled handle reads nothing more.
    PeerSends(Bytes(6, 1));
    Bytes report;
    EXPECT_EQ(device->read(report), HidReadResult::Cancelled);
}

TEST_F(HidrawOverSocket, APeerThatGoesAwayFailsReadsAndWrites)
{
    auto device = Device();
    ::close(pair.peer);
    // Keeps the destructor from closing the same number a second time.
    pair.peer = -1;
    Bytes report;
    EXPECT_EQ(device->read(report), HidReadResult::Failed);
    const Bytes status{0x00, 0x80, 0, 0, 0, 0, 0};
    EXPECT_EQ(device->write(status.data(), status.size(), 1000), HidWriteResult::Failed);
}

TEST_F(HidrawOverSocket, AnAbandonedWriteNeitherCorruptsNorBlocksTheNextOne)
{
    // Done before the device exists, so its very first write already finds the buffer full.
    const int filled = pair.FillHostSide();
    // Confirms that filling stopped because the buffer was full and not through some other error.
    ASSERT_EQ(errno, EAGAIN);
    const Bytes filler(7, 0xEE);
    auto device = Device();

    const Bytes first{0x00, 0xC0, 0x02, 0x22, 0x34, 0x00, 0x00};
    const Bytes dropped{0x00, 0xA0, 0x7F, 0x00, 0x00, 0x00, 0x00};
    const Bytes next{0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00};
    // TimedOut means only that the caller stopped waiting: the report is still on its way and
    // arrives further down.
    EXPECT_EQ(device->write(first.data(), first.size(), 20), HidWriteResult::TimedOut);
    // While the abandoned write is still in the device, a write waits for it
    // within its own time and then gives up without touching it.
    EXPECT_EQ(device->write(dropped.data(), dropped.size(), 20), HidWriteResult::TimedOut);

    // Packets leave in the order they were sent, so the filler has to be received before the stuck
    // report finds room.
    for (int i = 0; i < filled; ++i)
        ASSERT_EQ(PeerReceives(), filler);
    // This write first waits for the abandoned one to finish, hence the generous limit.
    EXPECT_EQ(device->write(next.data(), next.size(), 10000), HidWriteResult::Written);
    // The second byte tells the reports apart: 0xC0 and then 0x80 arrive, and the 0xA0 of the
    // dropped one does not come between them.
    EXPECT_EQ(PeerReceives(), first);
    EXPECT_EQ(PeerReceives(), next);
}

TEST_F(HidrawOverSocket, ClosingWithAWriteStuckInTheDeviceDoesNotWaitForIt)
{
    const int filled = pair.FillHostSide();
    const Bytes filler(7, 0xEE);
    auto device = Device();
    const Bytes first(7, 0x01);
    EXPECT_EQ(device->write(first.data(), first.size(), 20), HidWriteResult::TimedOut);
    device.reset(); // returns although the write has not gone out

    // The writer finishes on its own once the device takes reports again.
    for (int i = 0; i < filled; ++i)
        ASSERT_EQ(PeerReceives(), filler);
    // The report goes out after the device object is gone, so the descriptor has to stay open
    // until the stuck write is done.
    EXPECT_EQ(PeerReceives(), first);
}

TEST(ReportDescriptor, FindsReportIdItemsOnlyWhereItemsStart)
{
    // The low two bits of a short item's first byte give its data size, with 3 meaning four bytes.
    // In 0x26 they are 2, so the 0x85 behind it is data; 0x27 has four data bytes, so the 0x85
    // after those starts an item. A long item starts with 0xFE and has its size in the next byte,
    // here 2, which covers 0x85 and 0x01.
    struct Case {
        const char* what;
        Bytes descriptor;
        bool numbered;
    } cases[] = {
        {"vendor page, no IDs",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75,
          0x08, 0x95, 0x06, 0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0xC0},
         false},
        {"report ID 1",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01, 0x09, 0x01, 0x81, 0x02, 0xC0},
         true},
        {"0x85 as data of another item", {0x26, 0x85, 0x00, 0x75, 0x08, 0xC0}, false},
        {"0x85 inside a long item", {0xFE, 0x02, 0x10, 0x85, 0x01, 0xC0}, false},
        {"report ID after a four-byte item", {0x27, 0xFF, 0xFF, 0x00, 0x00, 0x85, 0x02}, true},
        {"empty", {}, false},
    };
    // For the empty descriptor data() may be null, so the function has to cope with a null pointer
    // and size 0.
    for (const auto& c : cases)
        EXPECT_EQ(ReportDescriptorUsesReportIds(c.descriptor.data(), c.descriptor.size()), c.numbered)
            << c.what;
}

TEST(UdevHidProperties, RecordedPropertySetsGiveIdsPathAndInterfaceName)
{
    // The IDs come from HID_ID, or from the 0003:1209:4B52.0007 part of DEVPATH when a removal no
    // longer carries HID_ID. A bare node name such as hidraw3 gets /dev/ in front. A vendor of
    // 00121209 does not fit 16 bits and is refused instead of being cut down to 1209.
    struct Case {
        const char* what;
        UdevProperties properties;
        bool parsed;
        // The defaults let refused rows leave out the fields they do not have.
        const char* path = "";
        std::uint16_t vendor = 0;
        std::uint16_t product = 0;
        const char* name = "";
    } cases[] = {
        {"the receiver, enumerated",
         {{"DEVNAME", "/dev/hidraw3"},
          {"DEVPATH", "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.3/0003:1209:4B52.0007/hidraw/hidraw3"},
          {"HID_ID", "0003:00001209:00004B52"},
          {"HID_NAME", "Belmarc Korvo"},
          {"SUBSYSTEM", "hidraw"}},
         true,
         "/dev/hidraw3",
         0x1209,
         0x4b52,
         "HID#Vid_1209&Pid_4b52#hidraw3"},
        // Other devices: test IDs from the receiver's own open vendor range.
        {"another USB device",
         {{"DEVNAME", "/dev/hidraw0"}, {"HID_ID", "0003:00001209:0000000A"}},
         true,
         "/dev/hidraw0",
         0x1209,
         0x000a,
         "HID#Vid_1209&Pid_000a#hidraw0"},
        {"another device over Bluetooth",
         {{"DEVNAME", "/dev/hidraw5"}, {"HID_ID", "0005:00001209:0000C0DE"}},
         true,
         "/dev/hidraw5",
         0x1209,
         0xc0de,
         "HID#Vid_1209&Pid_c0de#hidraw5"},
        {"the receiver's removal: kernel node name, no parent any more",
         {{"ACTION", "remove"},
          {"DEVNAME", "hidraw3"},
          {"DEVPATH",
           "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.3/0003:1209:4B52.0007/hidraw/hidraw3"}},
         true,
         "/dev/hidraw3",
         0x1209,
         0x4b52,
         "HID#Vid_1209&Pid_4b52#hidraw3"},
        {"no IDs anywhere",
         {{"DEVNAME", "/dev/hidraw9"}, {"DEVPATH", "/devices/virtual/misc/hidraw9"}},
         false},
        {"malformed HID_ID", {{"DEVNAME", "/dev/hidraw1"}, {"HID_ID", "0003:1209"}}, false},
        {"vendor too wide", {{"DEVNAME", "/dev/hidraw1"}, {"HID_ID", "0003:00121209:00004B52"}}, false},
        {"no device node", {{"HID_ID", "0003:00001209:00004B52"}}, false},
    };
    for (const auto& c : cases) {
        const auto info = ParseHidInterface(c.properties);
        ASSERT_EQ(info.has_value(), c.parsed) << c.what;
        // A row that was rightly refused has no fields to compare.
        if (!info)
            continue;
        EXPECT_EQ(info->path, c.path) << c.what;
        EXPECT_EQ(info->vendorId, c.vendor) << c.what;
        EXPECT_EQ(info->productId, c.product) << c.what;
        EXPECT_EQ(info->interfaceName, c.name) << c.what;
    }
}

TEST(UdevHidProperties, TheReceiversNameHoldsItsHardwareIdInExactCase)
{
    const auto info = ParseHidInterface({{"DEVNAME", "/dev/hidraw2"}, {"HID_ID", "0003:00001209:00004B52"}});
    ASSERT_TRUE(info);
    // The search is case-sensitive: the digits 4B52 from HID_ID must appear in lower case, and the
    // prefix must be written "Vid".
    EXPECT_NE(info->interfaceName.find("Vid_1209&Pid_4b52"), std::string::npos);
    EXPECT_EQ(info->interfaceName.find("VID_1209"), std::string::npos);
}

TEST(HidrawSystem, EnumerationAndWatchingWorkOrFailCleanlyWithoutHardware)
{
    HidrawTransport transport;
    // Runs zero times on a machine without hidraw nodes, so the checks apply only to what is
    // really there.
    for (const auto& info : transport.enumerate()) {
        EXPECT_FALSE(info.path.empty());
        EXPECT_NE(info.interfaceName.find("Vid_"), std::string::npos);
    }
    EXPECT_EQ(transport.open("/nonexistent/hidraw"), nullptr);

    auto dispatcher = std::make_shared<QueueUiDispatcher>();
    UdevDeviceWatcher watcher(dispatcher);
    auto registration = watcher.watch([](DeviceEvent, const DeviceBroadcast&) {});
    registration.reset(); // stops its thread, whether or not a monitor could be made
}

} // namespace
} // namespace korvo
