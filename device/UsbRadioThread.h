#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace korvo {

class CUsbRadio;
class HidDevice;

// The device reader thread: keeps one read pending on the radio's read
// handle and hands every 7-byte status report to the UI thread. It never
// calls an observer and never waits for the UI thread. Any failed read or a
// report of another length ends it for good.
class CUsbRadioThread {
public:
    // `readHandle` stays owned by the radio, which keeps it until this
    // thread has ended.
    CUsbRadioThread(HidDevice* readHandle, CUsbRadio* owner);
    ~CUsbRadioThread(); // stops and joins the thread if it is still there
    CUsbRadioThread(const CUsbRadioThread&) = delete;
    CUsbRadioThread& operator=(const CUsbRadioThread&) = delete;

    // Starts the thread; false when it cannot be created.
    bool Start();
    // Clears the running flag, wakes the pending read and returns once the
    // thread has ended.
    void Stop();

    bool HasEnded() const;
    // Waits up to `timeoutMs` for the thread to end by itself (for tests).
    bool WaitForEnd(int timeoutMs) const;

private:
    void InitInstance(); // the whole thread
    void HandOver(const std::vector<std::uint8_t>& bytes);

    std::atomic<bool> running_{false};
    HidDevice* readHandle_;
    CUsbRadio* owner_;
    std::thread thread_;

    mutable std::mutex endMutex_;
    mutable std::condition_variable endChanged_;
    bool ended_ = false;
};

} // namespace korvo
