/*
 * Runs a blocking read loop on its own thread and passes each parsed report to the owner, which
 * queues it for the UI thread. Stop clears the flag, cancels the pending read and joins, so the
 * read handle must outlive that join. The loop's end is recorded separately under a mutex, so it
 * can be awaited without joining.
 */
#include "device/UsbRadioThread.h"

#include "device/StatusReport.h"
#include "device/UsbRadio.h"
#include "platform/HidTransport.h"

#include <chrono>
#include <system_error>

namespace korvo {

CUsbRadioThread::CUsbRadioThread(HidDevice* readHandle, CUsbRadio* owner)
    : readHandle_(readHandle), owner_(owner)
{
}

CUsbRadioThread::~CUsbRadioThread()
{
    Stop();
}

bool CUsbRadioThread::Start()
{
    try {
        thread_ = std::thread([this] { InitInstance(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CUsbRadioThread::Stop()
{
    running_ = false;
    // Not joinable means never started or already joined, so the destructor may call this again
    // after Close has.
    if (!thread_.joinable())
        return;
    // The cancellation stays in force, so a thread that has not reached its
    // first read yet leaves as soon as it does.
    readHandle_->cancelRead();
    thread_.join();
}

bool CUsbRadioThread::HasEnded() const
{
    std::lock_guard lock(endMutex_);
    return ended_;
}

bool CUsbRadioThread::WaitForEnd(int timeoutMs) const
{
    std::unique_lock lock(endMutex_);
    return endChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return ended_; });
}

void CUsbRadioThread::InitInstance()
{
    running_ = true;
    std::vector<std::uint8_t> report;
    while (running_) {
        const HidReadResult result = readHandle_->read(report);
        if (result == HidReadResult::Cancelled)
            break; // Close woke us: leave without applying anything
        if (result == HidReadResult::Failed || report.size() != kRadioReportLength) {
            running_ = false;
            break;
        }
        HandOver(report);
    }
    {
        // Setting the flag under the lock keeps WaitForEnd from missing the wake-up between its
        // check and its sleep.
        std::lock_guard lock(endMutex_);
        ended_ = true;
    }
    endChanged_.notify_all();
}

void CUsbRadioThread::HandOver(const std::vector<std::uint8_t>& bytes)
{
    if (const auto report = ParseStatusReport(bytes.data(), bytes.size()))
        owner_->PostStatusReport(*report);
}

} // namespace korvo
