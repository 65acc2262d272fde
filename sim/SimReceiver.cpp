/*
 * Plays the receiver's side of the HID exchange. An output report passes from write() to
 * ApplyLocked(), which changes the tuning, a seek or the lights, and a status request advances a
 * seek and queues an answer on the open handles, where a blocked read() picks it up. Methods
 * ending in Locked expect mutex_ to be held by the caller; changed_ wakes reads and the waiting
 * test helpers. SetTunedLocked() is the one way the frequency changes, so the simulated audio
 * stays in step with it. Plug listeners have a mutex of their own and are called with neither
 * mutex held.
 */
#include "sim/SimReceiver.h"

#include "platform/Band.h"
#include "platform/KorvoDeviceIds.h"
#include "platform/UdevHidProperties.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace korvo::sim {
namespace {

constexpr std::uint8_t kStatusRequest = 0x80;
constexpr std::uint8_t kLightLevel = 0xA0;
constexpr std::uint8_t kRecordLightOff = 0xA8;
constexpr std::uint8_t kRecordLightOn = 0xA9;
// A tune command has both top bits set. The status and light commands have only the upper one
// (0xA9 & 0xC0 is 0x80), so they cannot match.
constexpr std::uint8_t kTuneMask = 0xC0;

} // namespace

SimReceiver::SimReceiver(std::shared_ptr<SimTuning> tuning, const BandPlan& plan)
    : tuning_(tuning ? std::move(tuning) : std::make_shared<SimTuning>()), plan_(plan)
{
    std::lock_guard lock(mutex_);
    // A SimTuning handed in may hold another station, so the start values are published to it at
    // once.
    SetTunedLocked(fm_, kHz_);
}

SimReceiver::~SimReceiver() = default;

std::string SimReceiver::InterfaceName()
{
    return MakeHidInterfaceName(kKorvoVendorId, kKorvoProductId, "simhidraw1");
}

// --- Handles -----------------------------------------------------------------

std::optional<int> SimReceiver::openHandle()
{
    std::lock_guard lock(mutex_);
    if (!plugged_)
        return std::nullopt;
    // A negative limit means no limit, while 0 refuses every open. Handles left dead by an unplug
    // count until they are closed.
    if (maxOpenHandles_ >= 0 && static_cast<int>(handles_.size()) >= maxOpenHandles_)
        return std::nullopt;
    // Ids are not reused, so a stale id cannot reach a handle opened later.
    const int id = nextHandle_++;
    handles_[id] = std::make_shared<Handle>();
    return id;
}

void SimReceiver::closeHandle(int handle)
{
    std::lock_guard lock(mutex_);
    // A read blocked on this handle keeps its own reference and is not ended by the erase.
    // cancelRead() has to come first, because afterwards the id is no longer found.
    handles_.erase(handle);
    changed_.notify_all();
}

HidWriteResult SimReceiver::write(int handle, const std::uint8_t* report, std::size_t length)
{
    std::lock_guard lock(mutex_);
    const auto it = handles_.find(handle);
    // Refused before anything is recorded, so a failed write shows up neither in the state nor in
    // writtenReports(). This check also wins over a hang.
    if (it == handles_.end() || it->second->dead || failWrites_)
        return HidWriteResult::Failed;
    std::vector<std::uint8_t> bytes(report, report + length);
    if (hung_)
        return HidWriteResult::TimedOut; // still busy with the hung one: dropped
    if (hangWrites_) {
        hung_ = std::move(bytes);
        return HidWriteResult::TimedOut;
    }
    ApplyLocked(bytes);
    return HidWriteResult::Written;
}

HidReadResult SimReceiver::read(int handle, std::vector<std::uint8_t>& report)
{
    std::unique_lock lock(mutex_);
    auto it = handles_.find(handle);
    if (it == handles_.end())
        return HidReadResult::Failed;
    const auto handleState = it->second; // stays valid even if the handle is closed meanwhile
    Handle& h = *handleState;
    h.reading = true;
    // Counted before the wait, so that waitForReadCalls() sees a read that is still blocked. A
    // read on an unknown handle has returned by now and does not count.
    ++readCalls_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return h.cancelled || h.dead || !h.queue.empty(); });
    h.reading = false;
    // Cancelling wins over an unplug, and both win over reports still queued. The flag is never
    // cleared, so later reads on this handle end at once too.
    if (h.cancelled)
        return HidReadResult::Cancelled;
    if (h.dead)
        return HidReadResult::Failed;
    report = std::move(h.queue.front());
    h.queue.erase(h.queue.begin());
    return HidReadResult::Report;
}

void SimReceiver::cancelRead(int handle)
{
    std::lock_guard lock(mutex_);
    const auto it = handles_.find(handle);
    if (it != handles_.end())
        it->second->cancelled = true;
    changed_.notify_all();
}

int SimReceiver::openHandles() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(handles_.size());
}

bool SimReceiver::waitForPendingRead(int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    // A read that finds a report already queued sets and clears its flag without giving up the
    // lock, so it goes unseen here.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        return std::any_of(handles_.begin(), handles_.end(), [](const auto& h) { return h.second->reading; });
    });
}

bool SimReceiver::waitForReadCalls(int count, int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return readCalls_ >= count; });
}

// --- Output reports ------------------------------------------------------------

void SimReceiver::ApplyLocked(const std::vector<std::uint8_t>& report)
{
    // Recorded before the check, so malformed reports are kept for the tests as well.
    written_.push_back(report);
    if (report.size() != 7 || report[0] != 0)
        return; // not a report of this device
    const std::uint8_t command = report[1];
    if (command == kStatusRequest) {
        ++statusRequests_;
        // The step comes before the answer, so the request that completes a seek already reports
        // the final frequency with the seeking flag off.
        StepLocked();
        AnswerStatusLocked();
    } else if (command == kLightLevel) {
        lightLevel_ = report[2];
    } else if (command == kRecordLightOff || command == kRecordLightOn) {
        recordLight_ = command == kRecordLightOn;
    } else if ((command & kTuneMask) == kTuneMask) {
        TuneLocked(report);
    }
}

void SimReceiver::TuneLocked(const std::vector<std::uint8_t>& report)
{
    // The flags byte holds the direction in bit 7, the aux flag in bit 6, the band in bits 5-4 and
    // the threshold in bits 1-0. 0x82 means seek up, band code 0 (FM), threshold 2.
    const std::uint8_t flags = report[2];
    bandCode_ = (flags >> 4) & 3;
    thresholdCode_ = flags & 3;
    auxFlag_ = flags & 0x40;
    seekUp_ = flags & 0x80;
    const bool fm = bandCode_ == 0;
    // Bit 7 of the high byte is a flag of the host's, not part of the word.
    const int word = (report[3] & 0x7F) << 8 | report[4];
    // FM words count 12.5 kHz units, the others 1 kHz, both with the intermediate frequency added.
    // Word 8756 gives 109450 - 10750 = 98700 kHz on FM; word 1450 gives 1000 kHz on AM.
    const int kHz =
        fm ? static_cast<int>(std::lround(word * 12.5)) - kFmIntermediateKHz : word - kAmIntermediateKHz;
    SetTunedLocked(fm, kHz);

    // Bit 0 of the command asks for a seek. A plain tune has it clear and so ends a seek in
    // progress.
    seeking_ = report[1] & 1;
    if (!seeking_)
        return;
    // Seek from here in the given direction to the first station strong
    // enough for the threshold, counting the start; the band edge otherwise.
    const int minStrength = BandPlan::MinStrengthForThresholdCode(thresholdCode_);
    const auto station = plan_.NextStation(fm, seekUp_ ? kHz - 1 : kHz + 1, seekUp_, minStrength);
    // A seek stops at the band's edge: the tuning range of the receiver.
    const BandRange& range = fm ? kFmRange : kAmRange;
    const int low = range.minKHz;
    const int high = range.maxKHz;
    seekTargetKHz_ = station ? station->kHz : (seekUp_ ? high : low);
    // A start beyond the band's edge gets the edge as its target, and the first step then jumps
    // straight back to it.
    seekTargetKHz_ = std::clamp(seekTargetKHz_, low, high);
}

void SimReceiver::StepLocked()
{
    if (!seeking_)
        return;
    const int step = fm_ ? fmStepKHz_ : amStepKHz_;
    // The step is cut short at the target. From 98700 up to 101100 in steps of 1000 the seek
    // visits 99700 and 100700, then lands on 101100 and stops.
    int next = seekUp_ ? std::min(kHz_ + step, seekTargetKHz_) : std::max(kHz_ - step, seekTargetKHz_);
    if (seekUp_ ? next >= seekTargetKHz_ : next <= seekTargetKHz_) {
        next = seekTargetKHz_;
        seeking_ = false;
    }
    SetTunedLocked(fm_, next);
}

std::uint16_t SimReceiver::TuningWordLocked() const
{
    // Inverse of the decoding in TuneLocked(), rounded to the nearest 12.5 kHz unit on FM: (98700
    // + 10750) / 12.5 = 8756.
    if (fm_)
        return static_cast<std::uint16_t>(std::lround((kHz_ + kFmIntermediateKHz) / 12.5));
    return static_cast<std::uint16_t>(kHz_ + kAmIntermediateKHz);
}

void SimReceiver::AnswerStatusLocked()
{
    const std::uint16_t word = TuningWordLocked();
    std::vector<std::uint8_t> status{0,
                                     static_cast<std::uint8_t>(seeking_ ? 1 : 0),
                                     static_cast<std::uint8_t>((seekUp_ ? 0x80 : 0) | (auxFlag_ ? 0x40 : 0) |
                                                               bandCode_ << 4 | thresholdCode_),
                                     static_cast<std::uint8_t>(word >> 8),
                                     static_cast<std::uint8_t>(word & 0xFF),
                                     0,
                                     0};
    // Cuts the report short or pads it with zeros. The odd length serves one answer and is used up
    // even when no handle takes it.
    status.resize(nextStatusLength_, 0);
    nextStatusLength_ = 7;
    for (auto& [id, h] : handles_) {
        if (h->dead || h->queue.size() >= kQueueLimit)
            continue; // a full queue drops reports, as hidraw does
        h->queue.push_back(status);
    }
    changed_.notify_all();
}

void SimReceiver::SetTunedLocked(bool fm, int kHz)
{
    fm_ = fm;
    kHz_ = kHz;
    tuning_->set(fm, kHz); // the simulated audio follows
}

// --- State -------------------------------------------------------------------------

bool SimReceiver::plugged() const
{
    std::lock_guard lock(mutex_);
    return plugged_;
}

bool SimReceiver::fm() const
{
    std::lock_guard lock(mutex_);
    return fm_;
}

int SimReceiver::frequencyKHz() const
{
    std::lock_guard lock(mutex_);
    return kHz_;
}

bool SimReceiver::seeking() const
{
    std::lock_guard lock(mutex_);
    return seeking_;
}

int SimReceiver::lightLevel() const
{
    std::lock_guard lock(mutex_);
    return lightLevel_;
}

bool SimReceiver::recordLight() const
{
    std::lock_guard lock(mutex_);
    return recordLight_;
}

int SimReceiver::statusRequests() const
{
    std::lock_guard lock(mutex_);
    return statusRequests_;
}

std::vector<std::vector<std::uint8_t>> SimReceiver::writtenReports() const
{
    std::lock_guard lock(mutex_);
    return written_;
}

void SimReceiver::step()
{
    std::lock_guard lock(mutex_);
    StepLocked();
}

void SimReceiver::setSeekSteps(int fmKHz, int amKHz)
{
    std::lock_guard lock(mutex_);
    // The lower bounds keep a seek moving; with a step of 0 it would never reach its target.
    fmStepKHz_ = std::max(fmKHz, 50);
    amStepKHz_ = std::max(amKHz, 1);
}

// --- Faults ------------------------------------------------------------------------

void SimReceiver::unplug()
{
    {
        std::lock_guard lock(mutex_);
        if (!plugged_)
            return;
        plugged_ = false;
        // The handles stay in the map, dead, until their owners close them, and a replug does not
        // revive them.
        for (auto& [id, h] : handles_)
            h->dead = true;
        hung_.reset();
        changed_.notify_all();
    }
    // Called after mutex_ is released, because a listener may call back into the receiver and the
    // mutex is not recursive.
    NotifyPlug(false);
}

void SimReceiver::replug()
{
    {
        std::lock_guard lock(mutex_);
        if (plugged_)
            return;
        plugged_ = true;
        ResetLocked();
    }
    NotifyPlug(true);
}

void SimReceiver::ResetLocked()
{
    // Only the seek and the lights are reset. Frequency, flags, counters and injected faults carry
    // over a replug.
    seeking_ = false;
    lightLevel_ = 0;
    recordLight_ = false;
}

void SimReceiver::setNextStatusLength(std::size_t length)
{
    std::lock_guard lock(mutex_);
    nextStatusLength_ = length;
}

void SimReceiver::setFailWrites(bool fail)
{
    std::lock_guard lock(mutex_);
    failWrites_ = fail;
}

void SimReceiver::setHangWrites(bool hang)
{
    std::lock_guard lock(mutex_);
    // Turning this off does not free a report already held: writes keep timing out until
    // releaseHungWrites() or an unplug.
    hangWrites_ = hang;
}

void SimReceiver::releaseHungWrites()
{
    std::lock_guard lock(mutex_);
    if (!hung_)
        return;
    const auto report = std::move(*hung_);
    // Emptied so that the next write is no longer dropped as busy. The held report takes effect
    // even if the handle that wrote it has been closed.
    hung_.reset();
    ApplyLocked(report);
}

void SimReceiver::setMaxOpenHandles(int count)
{
    std::lock_guard lock(mutex_);
    maxOpenHandles_ = count;
}

// --- Plug listeners ----------------------------------------------------------------

int SimReceiver::addPlugListener(PlugListener listener)
{
    std::lock_guard lock(listenerMutex_);
    const int id = nextListener_++;
    listeners_[id] = std::move(listener);
    return id;
}

void SimReceiver::removePlugListener(int id)
{
    std::lock_guard lock(listenerMutex_);
    listeners_.erase(id);
}

void SimReceiver::NotifyPlug(bool plugged)
{
    // Works on a copy, so a listener may add or remove listeners while it runs. One removed
    // meanwhile by another thread can still get this call.
    std::vector<PlugListener> listeners;
    {
        std::lock_guard lock(listenerMutex_);
        for (const auto& [id, l] : listeners_)
            listeners.push_back(l);
    }
    for (const auto& l : listeners)
        l(plugged);
}

} // namespace korvo::sim
