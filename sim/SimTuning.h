#pragma once

#include <atomic>

namespace korvo::sim {

// What the simulated receiver is tuned to right now. The HID model writes
// it; the simulated audio source reads it from a streaming thread.
class SimTuning {
public:
    void set(bool fm, int kHz)
    {
        fm_.store(fm);
        kHz_.store(kHz);
    }
    bool fm() const { return fm_.load(); }
    int kHz() const { return kHz_.load(); }

private:
    std::atomic<bool> fm_{true};
    std::atomic<int> kHz_{98700};
};

} // namespace korvo::sim
