#include "platform/HidrawDevice.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace korvo {

// State shared by the handle and its writer thread. The thread may outlive
// the handle while it finishes an abandoned write; it then closes its fd.
struct HidrawDevice::Writer {
    explicit Writer(int fd) : fd(fd) {}
    ~Writer()
    {
        if (fd >= 0)
            ::close(fd);
    }

    int fd; // a duplicate of the handle's fd, owned here
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::uint8_t> job;
    bool jobWaiting = false; // a report waits to be taken by the thread
    bool busy = false;       // a report is waiting or being written
    bool stop = false;
    std::uint64_t submitted = 0;
    std::uint64_t completed = 0;
    bool lastWritten = false;
};

namespace {

constexpr std::size_t kReadBufferSize = 256; // longer reports are cut here, and stay wrong

bool WriteWhole(int fd, const std::vector<std::uint8_t>& report)
{
    for (;;) {
        const ssize_t n = ::write(fd, report.data(), report.size());
        if (n >= 0)
            return static_cast<std::size_t>(n) == report.size();
        if (errno != EINTR)
            return false;
    }
}

bool DeviceNumbersReports(int fd)
{
    int size = 0;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 || size <= 0)
        return false;
    hidraw_report_descriptor descriptor{};
    descriptor.size = static_cast<__u32>(size);
    if (::ioctl(fd, HIDIOCGRDESC, &descriptor) < 0)
        return false;
    return ReportDescriptorUsesReportIds(descriptor.value, descriptor.size);
}

} // namespace

bool ReportDescriptorUsesReportIds(const std::uint8_t* descriptor, std::size_t length)
{
    std::size_t i = 0;
    while (i < length) {
        const std::uint8_t prefix = descriptor[i];
        if (prefix == 0xFE) { // long item: size byte, tag byte, data
            if (i + 1 >= length)
                return false;
            i += 3 + descriptor[i + 1];
            continue;
        }
        if ((prefix & 0xFC) == 0x84) // global item Report ID
            return true;
        const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        i += 1 + size;
    }
    return false;
}

HidrawDevice::HidrawDevice(int fd, bool numberedReports)
    : fd_(fd), cancelFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), numberedReports_(numberedReports)
{
}

HidrawDevice::~HidrawDevice()
{
    if (writer_) {
        bool busy;
        {
            std::lock_guard lock(writer_->mutex);
            writer_->stop = true;
            busy = writer_->busy;
        }
        writer_->changed.notify_all();
        // A write the device still holds must not hold up closing: the
        // thread ends on its own once the write returns.
        if (busy)
            writerThread_.detach();
        else
            writerThread_.join();
    }
    if (cancelFd_ >= 0)
        ::close(cancelFd_);
    if (fd_ >= 0)
        ::close(fd_);
}

std::unique_ptr<HidrawDevice> HidrawDevice::Open(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const bool numbered = DeviceNumbersReports(fd);
    auto device = std::make_unique<HidrawDevice>(fd, numbered);
    if (device->cancelFd_ < 0)
        return nullptr;
    return device;
}

void HidrawDevice::RunWriter(std::shared_ptr<Writer> writer)
{
    std::unique_lock lock(writer->mutex);
    for (;;) {
        writer->changed.wait(lock, [&] { return writer->stop || writer->jobWaiting; });
        if (!writer->jobWaiting)
            return;
        std::vector<std::uint8_t> job = std::move(writer->job);
        writer->jobWaiting = false;
        lock.unlock();
        const bool written = WriteWhole(writer->fd, job);
        lock.lock();
        writer->lastWritten = written;
        ++writer->completed;
        writer->busy = false;
        writer->changed.notify_all();
    }
}

HidWriteResult HidrawDevice::write(const std::uint8_t* report, std::size_t length, int timeoutMs)
{
    if (!writer_) {
        const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return HidWriteResult::Failed;
        auto writer = std::make_shared<Writer>(fd);
        try {
            writerThread_ = std::thread(&HidrawDevice::RunWriter, writer);
        } catch (const std::system_error&) {
            return HidWriteResult::Failed;
        }
        writer_ = std::move(writer);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(writer_->mutex);
    // An abandoned write still in the device: wait for it (within this
    // write's own time) rather than touch what it is writing.
    if (!writer_->changed.wait_until(lock, deadline, [&] { return !writer_->busy; }))
        return HidWriteResult::TimedOut;
    writer_->job.assign(report, report + length);
    writer_->jobWaiting = true;
    writer_->busy = true;
    const std::uint64_t id = ++writer_->submitted;
    writer_->changed.notify_all();
    if (!writer_->changed.wait_until(lock, deadline, [&] { return writer_->completed >= id; }))
        return HidWriteResult::TimedOut;
    return writer_->lastWritten ? HidWriteResult::Written : HidWriteResult::Failed;
}

HidReadResult HidrawDevice::read(std::vector<std::uint8_t>& report)
{
    pollfd fds[2] = {{cancelFd_, POLLIN, 0}, {fd_, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return HidReadResult::Failed;
        }
        if (fds[0].revents & POLLIN)
            return HidReadResult::Cancelled;
        if (!(fds[1].revents & POLLIN)) {
            if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL))
                return HidReadResult::Failed;
            continue;
        }
        // Unnumbered reports arrive without their ID byte: put the 0 back.
        const std::size_t offset = numberedReports_ ? 0 : 1;
        std::uint8_t buffer[kReadBufferSize];
        buffer[0] = 0;
        const ssize_t n = ::read(fd_, buffer + offset, sizeof buffer - offset);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return HidReadResult::Failed;
        }
        if (n == 0)
            return HidReadResult::Failed; // end of file: the device is gone
        report.assign(buffer, buffer + offset + static_cast<std::size_t>(n));
        return HidReadResult::Report;
    }
}

void HidrawDevice::cancelRead()
{
    const std::uint64_t one = 1;
    (void)!::write(cancelFd_, &one, sizeof one);
}

} // namespace korvo
