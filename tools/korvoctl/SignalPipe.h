#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace korvo::ctl {

// Turns SIGINT, SIGTERM and SIGHUP into a call on the event loop's thread: the
// handler only writes the signal number into a pipe, and a socket notifier
// reads it there. While an object lives, these signals no longer end the
// process at once; a second Ctrl-C after the first does (the handler resets
// itself), so a hung shutdown can still be broken.
class SignalPipe {
public:
    using Handler = std::function<void(int signal)>;

    explicit SignalPipe(Handler handler);
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    bool IsValid() const { return notifier_ != nullptr; }

private:
    void Drain();

    Handler handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace korvo::ctl
