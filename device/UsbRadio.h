#pragma once

#include "device/RadioDevice.h"
#include "device/StatusReport.h"
#include "platform/DeviceChange.h"
#include "platform/DeviceWatcher.h"
#include "platform/HidTransport.h"
#include "platform/NamedMutex.h"
#include "platform/UiDispatcher.h"

#include <memory>

namespace korvo {

class CUsbRadioThread;

// What the radio talks through: the HID interfaces, the arrival and removal
// events, and the way to the UI thread.
struct UsbRadioSeams {
    std::shared_ptr<HidTransport> transport;
    std::shared_ptr<DeviceWatcher> watcher;
    std::shared_ptr<UiDispatcher> dispatcher;

    // hidraw, a udev monitor and the Qt event loop.
    static UsbRadioSeams System();
};

// The Korvo receiver over USB HID. Everything here runs on the UI thread
// except the reader thread, which only hands status reports over.
class CUsbRadio : public CRadioDevice {
public:
    CUsbRadio(); // on the system's seams
    explicit CUsbRadio(UsbRadioSeams seams);
    ~CUsbRadio() override;

    HResult Open() override;
    void Close() override;
    void SetFrequency(int kHz) override;
    void SetBandAndFrequency(Band band, int kHz) override;
    int GetFrequency() override;
    void SetFineTune(int kHz) override;
    void SetBand(Band band) override;
    Band GetBand() override;
    void SetAuxFlag() override;
    void ClearAuxFlag() override;
    bool GetAuxFlag() override;
    void SetSearchThreshold(int threshold) override;
    int GetSearchThreshold() override;
    void SeekUp() override;
    void SeekDown() override;
    HResult Tune() override;

    virtual bool IsConnected();
    virtual HResult RequestStatus();
    virtual HResult SetLightLevel(unsigned char level);
    // The target that receives device-change events; set it before Open.
    virtual void SetDeviceNotifyWindow(DeviceNotifyTarget* target);
    virtual void OnDeviceChange(DeviceEvent event, const DeviceBroadcast* data);

    HResult SetRecordLight(bool on);

    // Applies one status report (UI thread).
    void OnStatusReport(const StatusReport& report);

    // Replaces the seams; ignored while the radio is open.
    void SetSeams(UsbRadioSeams seams);

    // The last connectivity event announced, process-wide.
    static bool ArrivalAnnounced() { return arrivalAnnounced_; }
    static bool RemovalAnnounced() { return removalAnnounced_; }
    static void ResetAnnouncedFlags() { arrivalAnnounced_ = removalAnnounced_ = false; }

    // Waits up to `timeoutMs` for the reader thread to end by itself; true
    // when there is no reader thread (for tests).
    bool WaitForReaderEnd(int timeoutMs) const;

    // Waiting time of a report write.
    static constexpr int kWriteTimeoutMs = 1000;

protected:
    std::unique_ptr<HidDevice> FindDevice();
    HResult WriteReport(const unsigned char* buffer, unsigned length, bool wait);

private:
    friend class CUsbRadioThread;
    // Reader thread: queues a parsed report for OnStatusReport on the UI
    // thread. Reports of a session that has been closed meanwhile are dropped.
    void PostStatusReport(const StatusReport& report);

    HResult WriteCommand(const RadioReport& report);
    void Announce(std::uint16_t code);

    UsbRadioSeams seams_;
    bool open_ = false;
    std::unique_ptr<DeviceWatcher::Registration> notifyRegistration_;
    NamedMutex radioMutex_;
    std::unique_ptr<HidDevice> readHandle_;
    std::unique_ptr<HidDevice> writeHandle_;
    std::unique_ptr<CUsbRadioThread> readerThread_;
    DeviceNotifyTarget* notifyWindow_ = nullptr;
    // Lives from Open to Close; posted reports hold it weakly.
    std::shared_ptr<int> session_;

    static inline bool arrivalAnnounced_ = false;
    static inline bool removalAnnounced_ = false;
};

} // namespace korvo
