#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace korvo {

// Turns SIGTERM, SIGHUP and SIGINT (a logout, the terminal closed, Ctrl-C)
// into a call on the UI thread, so either program ends as its Exit command
// (or a finished command) does: a running recording is finished and filed,
// the schedule saved. The
// handler only writes the signal number into a pipe that a socket notifier
// reads. A second signal of a kind ends the process at once (the handler
// resets itself), so a hung shutdown can still be broken.
class CQuitSignals {
public:
    using Handler = std::function<void(int signal)>;

    explicit CQuitSignals(Handler handler);
    ~CQuitSignals();
    CQuitSignals(const CQuitSignals&) = delete;
    CQuitSignals& operator=(const CQuitSignals&) = delete;

    bool IsValid() const { return notifier_ != nullptr; }

private:
    void Drain();

    Handler handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace korvo
