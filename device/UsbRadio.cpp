#include "device/UsbRadio.h"

#include "device/UsbRadioThread.h"
#include "notify/Notification.h"
#include "platform/HidrawTransport.h"
#include "platform/KorvoDeviceIds.h"
#include "platform/QtUiDispatcher.h"
#include "platform/UdevDeviceWatcher.h"

#include <cmath>

namespace korvo {
namespace {

constexpr const char* kRadioMutexName = "Korvo";

} // namespace

UsbRadioSeams UsbRadioSeams::System()
{
    auto dispatcher = std::make_shared<QtUiDispatcher>();
    return UsbRadioSeams{std::make_shared<HidrawTransport>(), std::make_shared<UdevDeviceWatcher>(dispatcher),
                         dispatcher};
}

CUsbRadio::CUsbRadio() : CUsbRadio(UsbRadioSeams::System()) {}

CUsbRadio::CUsbRadio(UsbRadioSeams seams) : seams_(std::move(seams)) {}

CUsbRadio::~CUsbRadio()
{
    CUsbRadio::Close();
    DetachAll();
    notifyRegistration_.reset();
}

void CUsbRadio::SetSeams(UsbRadioSeams seams)
{
    if (!open_)
        seams_ = std::move(seams);
}

// --- Opening and closing -------------------------------------------------

HResult CUsbRadio::Open()
{
    if (open_)
        return S_OK;
    const HResult locked = radioMutex_.acquire(kRadioMutexName);
    if (locked == ERROR_ALREADY_EXISTS)
        return ERROR_ALREADY_EXISTS;
    if (Failed(locked))
        return E_FAIL;

    // Stays for the life of this object, so a receiver plugged in while the
    // radio is closed is noticed. A failed registration is not an error.
    if (notifyWindow_ && !notifyRegistration_ && seams_.watcher) {
        notifyRegistration_ = seams_.watcher->watch([this](DeviceEvent event, const DeviceBroadcast& data) {
            if (notifyWindow_)
                notifyWindow_->OnDeviceChangeMessage(event, &data);
        });
    }

    writeHandle_ = FindDevice();
    if (!writeHandle_) {
        radioMutex_.release();
        return E_FAIL;
    }
    readHandle_ = FindDevice();
    if (!readHandle_ || !seams_.dispatcher) {
        readHandle_.reset();
        writeHandle_.reset();
        radioMutex_.release();
        return E_FAIL;
    }

    session_ = std::make_shared<int>(0);
    readerThread_ = std::make_unique<CUsbRadioThread>(readHandle_.get(), this);
    if (!readerThread_->Start()) {
        readerThread_.reset();
        session_.reset();
        readHandle_.reset();
        writeHandle_.reset();
        radioMutex_.release();
        return E_FAIL;
    }

    open_ = true;
    Tune();
    return S_OK;
}

void CUsbRadio::Close()
{
    if (readerThread_) {
        readerThread_->Stop(); // returns once the thread has ended
        readerThread_.reset();
    }
    session_.reset();
    writeHandle_.reset();
    readHandle_.reset();
    radioMutex_.release();
    open_ = false;
}

bool CUsbRadio::IsConnected()
{
    return open_;
}

std::unique_ptr<HidDevice> CUsbRadio::FindDevice()
{
    if (!seams_.transport)
        return nullptr;
    // The first present interface of the receiver that opens wins.
    for (const auto& info : seams_.transport->enumerate()) {
        if (info.vendorId != kKorvoVendorId || info.productId != kKorvoProductId)
            continue;
        if (auto handle = seams_.transport->open(info.path))
            return handle;
    }
    return nullptr;
}

HResult CUsbRadio::WriteReport(const unsigned char* buffer, unsigned length, bool wait)
{
    if (!writeHandle_)
        return E_FAIL;
    // A write still pending when the wait ends is abandoned by the transport
    // (which keeps its own copy of the report); it still counts as success.
    const HidWriteResult result = writeHandle_->write(buffer, length, wait ? kWriteTimeoutMs : 0);
    return result == HidWriteResult::Failed ? E_FAIL : S_OK;
}

HResult CUsbRadio::WriteCommand(const RadioReport& report)
{
    if (!open_)
        return S_OK;
    return WriteReport(report.data(), static_cast<unsigned>(report.size()), true);
}

// --- Radio state and commands --------------------------------------------

void CUsbRadio::SetFrequency(int kHz)
{
    frequency_ = kHz;
    if (ObserverCount() > 0)
        Notify(new CFrequencyNotification(kHz));
}

void CUsbRadio::SetBand(Band band)
{
    band_ = band;
    if (ObserverCount() > 0)
        Notify(new CBandNotification(band));
}

void CUsbRadio::SetBandAndFrequency(Band band, int kHz)
{
    SetBand(band);
    SetFrequency(kHz);
}

int CUsbRadio::GetFrequency()
{
    if (IsFmBand(band_))
        return static_cast<int>(std::trunc(frequency_ / 100.0 + 0.5)) * 100;
    return frequency_;
}

Band CUsbRadio::GetBand()
{
    return band_;
}
void CUsbRadio::SetFineTune(int kHz)
{
    fineTune_ = kHz;
}
void CUsbRadio::SetAuxFlag()
{
    auxFlag_ = true;
}
void CUsbRadio::ClearAuxFlag()
{
    auxFlag_ = false;
}
bool CUsbRadio::GetAuxFlag()
{
    return auxFlag_;
}
void CUsbRadio::SetSearchThreshold(int threshold)
{
    searchThreshold_ = threshold;
}
int CUsbRadio::GetSearchThreshold()
{
    return searchThreshold_;
}

void CUsbRadio::SeekUp()
{
    searchMode_ = kSearchUp;
    frequency_ += 50;
    Tune();
}

void CUsbRadio::SeekDown()
{
    searchMode_ = kSearchDown;
    frequency_ -= 50;
    Tune();
}

HResult CUsbRadio::Tune()
{
    return WriteCommand(MakeTuneCommand(CurrentTuneState()));
}
HResult CUsbRadio::RequestStatus()
{
    return WriteCommand(MakeStatusRequest());
}
HResult CUsbRadio::SetLightLevel(unsigned char level)
{
    return WriteCommand(MakeLightLevel(level));
}
HResult CUsbRadio::SetRecordLight(bool on)
{
    return WriteCommand(MakeRecordLight(on));
}

// --- Status reports ------------------------------------------------------

void CUsbRadio::PostStatusReport(const StatusReport& report)
{
    // Runs on the reader thread: it reads only what Open set before the
    // thread started and Close clears after joining it.
    std::weak_ptr<int> session = session_;
    seams_.dispatcher->post([this, session, report] {
        if (session.lock())
            OnStatusReport(report);
    });
}

void CUsbRadio::OnStatusReport(const StatusReport& report)
{
    if (searchMode_ != kSearchIdle && !report.seeking) {
        if (ObserverCount() > 0)
            Notify(new CNotification(NotifyName::SearchComplete, NotifyCode::SearchComplete));
        searchMode_ = kSearchIdle;
    }
    // The radio's own band decides, not the band code of the report.
    const int kHz = DecodeTuningWord(band_, report.tuningWord, fineTune_);
    if (kHz != frequency_ && IsAcceptedReportFrequency(band_, kHz)) {
        frequency_ = kHz;
        Notify(new CFrequencyNotification(kHz));
    }
}

// --- Arrival and removal -------------------------------------------------

void CUsbRadio::SetDeviceNotifyWindow(DeviceNotifyTarget* target)
{
    notifyWindow_ = target;
}

void CUsbRadio::Announce(std::uint16_t code)
{
    Notify(new CConnectivityNotification(code));
}

void CUsbRadio::OnDeviceChange(DeviceEvent event, const DeviceBroadcast* data)
{
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE)
        return;
    if (!data || data->deviceType != DBT_DEVTYP_DEVICEINTERFACE ||
        data->name.find(kKorvoHardwareId) == std::string::npos)
        return;
    // Repeated events of one kind are announced once; the flags are set
    // before the announcement so an observer's reaction sees them settled.
    if (event == DBT_DEVICEARRIVAL) {
        removalAnnounced_ = false;
        if (ObserverCount() > 0 && !arrivalAnnounced_) {
            arrivalAnnounced_ = true;
            Announce(NotifyCode::DeviceArrived);
        }
    } else {
        arrivalAnnounced_ = false;
        if (ObserverCount() > 0 && !removalAnnounced_) {
            removalAnnounced_ = true;
            Announce(NotifyCode::DeviceRemoved);
        }
    }
}

bool CUsbRadio::WaitForReaderEnd(int timeoutMs) const
{
    return !readerThread_ || readerThread_->WaitForEnd(timeoutMs);
}

} // namespace korvo
