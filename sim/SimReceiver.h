#pragma once

#include "platform/HidTransport.h"
#include "sim/BandPlan.h"
#include "sim/SimTuning.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace korvo::sim {

// A model of the Korvo receiver's HID function, written from its report
// tables: it takes the four output reports, tunes, seeks on its own, drives
// two lights and answers each status request with a status report to every
// open handle. Tests read its state and inject faults.
//
// Seeks move one step per status request (or per step()), never by time.
// The receiver's FM intermediate frequency is 10.75 MHz, so the client's
// default fine tune of 50 kHz tunes stations exactly.
//
// Thread-safe: output reports come from the UI thread, reads from the
// client's reader thread, faults and checks from the test.
class SimReceiver {
public:
    explicit SimReceiver(std::shared_ptr<SimTuning> tuning = nullptr,
                         const BandPlan& plan = BandPlan::Default());
    ~SimReceiver();
    SimReceiver(const SimReceiver&) = delete;
    SimReceiver& operator=(const SimReceiver&) = delete;

    // --- What a host sees -------------------------------------------------
    static constexpr const char* kPath = "/dev/sim/hidraw1";
    static std::string InterfaceName();

    // --- Handles (used by SimHidDevice) ------------------------------------
    // A new handle, or none while unplugged or when the open limit is reached.
    std::optional<int> openHandle();
    void closeHandle(int handle);
    HidWriteResult write(int handle, const std::uint8_t* report, std::size_t length);
    HidReadResult read(int handle, std::vector<std::uint8_t>& report);
    void cancelRead(int handle);

    // --- Receiver state -----------------------------------------------------
    bool plugged() const;
    bool fm() const;
    int frequencyKHz() const; // what it is tuned to
    bool seeking() const;
    int lightLevel() const;
    bool recordLight() const;
    int statusRequests() const;
    // Every output report that reached the receiver, in order.
    std::vector<std::vector<std::uint8_t>> writtenReports() const;
    const std::shared_ptr<SimTuning>& tuning() const { return tuning_; }
    const BandPlan& plan() const { return plan_; }

    // Moves a running seek one step, as a status request does.
    void step();
    // kHz a seek moves per step.
    void setSeekSteps(int fmKHz, int amKHz);

    // --- Handles as tests see them ------------------------------------------
    int openHandles() const;
    // Waits up to `timeoutMs` until some handle has a read waiting.
    bool waitForPendingRead(int timeoutMs) const;
    // Waits up to `timeoutMs` until reads have been started `count` times in all.
    bool waitForReadCalls(int count, int timeoutMs) const;

    // --- Faults ---------------------------------------------------------------
    void unplug(); // open handles fail from now on; watchers hear a removal
    void replug(); // a fresh receiver again; watchers hear an arrival
    // The next status report has this many bytes in all (6 or 8 make it wrong).
    void setNextStatusLength(std::size_t length);
    void setFailWrites(bool fail); // writes fail at once and change nothing
    // Writes hang: the host gives up on each (TimedOut) and the report stays
    // in the receiver's hands until releaseHungWrites(); while one hangs,
    // later writes find the device busy and are dropped.
    void setHangWrites(bool hang);
    void releaseHungWrites();
    void setMaxOpenHandles(int count); // opens beyond this many fail

    // --- Plug listeners (used by SimDeviceWatcher) --------------------------
    using PlugListener = std::function<void(bool plugged)>;
    int addPlugListener(PlugListener listener);
    void removePlugListener(int id);

    static constexpr int kFmIntermediateKHz = 10750;
    static constexpr int kAmIntermediateKHz = 450;
    static constexpr std::size_t kQueueLimit = 64; // input reports kept per handle

private:
    struct Handle {
        std::vector<std::vector<std::uint8_t>> queue;
        bool cancelled = false;
        bool dead = false; // unplugged under it
        bool reading = false;
    };

    void ApplyLocked(const std::vector<std::uint8_t>& report);
    void TuneLocked(const std::vector<std::uint8_t>& report);
    void StepLocked();
    void AnswerStatusLocked();
    void SetTunedLocked(bool fm, int kHz);
    void ResetLocked();
    std::uint16_t TuningWordLocked() const;
    void NotifyPlug(bool plugged);

    std::shared_ptr<SimTuning> tuning_;
    const BandPlan& plan_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool plugged_ = true;
    bool fm_ = true;
    int kHz_ = 98700;
    std::uint8_t bandCode_ = 0;
    std::uint8_t thresholdCode_ = 2;
    bool auxFlag_ = false;
    bool seeking_ = false;
    bool seekUp_ = true;
    int seekTargetKHz_ = 0;
    int fmStepKHz_ = 1000;
    int amStepKHz_ = 100;
    int lightLevel_ = 0;
    bool recordLight_ = false;
    int statusRequests_ = 0;
    int readCalls_ = 0;
    std::vector<std::vector<std::uint8_t>> written_;
    std::size_t nextStatusLength_ = 7;
    bool failWrites_ = false;
    bool hangWrites_ = false;
    std::optional<std::vector<std::uint8_t>> hung_; // the one write the receiver holds
    int maxOpenHandles_ = -1;
    int nextHandle_ = 1;
    std::map<int, std::shared_ptr<Handle>> handles_;

    std::mutex listenerMutex_;
    int nextListener_ = 1;
    std::map<int, PlugListener> listeners_;
};

} // namespace korvo::sim
