#pragma once

#include "device/UsbRadio.h"
#include "notify/Notification.h"
#include "notify/Observer.h"
#include "platform/QueueUiDispatcher.h"
#include "sim/SimDeviceWatcher.h"
#include "sim/SimHidTransport.h"
#include "sim/SimReceiver.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace korvo::test {

using Bytes = std::vector<std::uint8_t>;

// Keeps the code and value of every notification it hears.
class Recorder final : public CObserver {
public:
    struct Heard {
        std::uint16_t code;
        std::int32_t value;
        bool operator==(const Heard&) const = default;
    };
    void Update(CNotification* n) override
    {
        const auto* valued = dynamic_cast<const CValueNotification*>(n);
        heard.push_back({n->code, valued ? valued->value : 0});
    }
    int Count(std::uint16_t code) const
    {
        return static_cast<int>(
            std::count_if(heard.begin(), heard.end(), [&](const Heard& h) { return h.code == code; }));
    }
    std::vector<std::uint16_t> Codes() const
    {
        std::vector<std::uint16_t> codes;
        for (const auto& h : heard)
            codes.push_back(h.code);
        return codes;
    }
    std::vector<Heard> heard;
};

// The window side of device-change events: passes each to the radio.
class ForwardingTarget final : public DeviceNotifyTarget {
public:
    explicit ForwardingTarget(CUsbRadio& radio) : radio_(radio) {}
    void OnDeviceChangeMessage(DeviceEvent event, const DeviceBroadcast* data) override
    {
        radio_.OnDeviceChange(event, data);
    }

private:
    CUsbRadio& radio_;
};

// A radio on the simulated receiver, with its own runtime folder for the
// "Korvo" lock and a UI queue the test drains.
class RadioOnSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        CUsbRadio::ResetAnnouncedFlags();
        radio.SetFineTune(50);
    }

    // One status request, its report read by the reader thread and applied
    // on this (the UI) thread.
    void Pump()
    {
        ASSERT_EQ(radio.RequestStatus(), S_OK);
        ASSERT_EQ(ui->waitAndDrain(10000), 1) << "no status report was handed over";
    }

    Bytes LastWritten() const
    {
        const auto written = receiver->writtenReports();
        return written.empty() ? Bytes{} : written.back();
    }

    TempDir runtime;
    ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path()};
    std::shared_ptr<QueueUiDispatcher> ui = std::make_shared<QueueUiDispatcher>();
    std::shared_ptr<sim::SimReceiver> receiver = std::make_shared<sim::SimReceiver>();
    Recorder recorder;
    CUsbRadio radio{UsbRadioSeams{std::make_shared<sim::SimHidTransport>(receiver),
                                  std::make_shared<sim::SimDeviceWatcher>(receiver, ui), ui}};
    ForwardingTarget target{radio};
};

} // namespace korvo::test
