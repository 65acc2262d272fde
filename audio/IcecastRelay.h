#pragma once

#include "audio/IcecastSource.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace korvo {

class CBroadcastServer;

// The optional source connection that pushes one of the broadcast's open
// streams to an Icecast server, which then serves any number of listeners.
// A thread of its own connects (bounded waits: it never hangs on a server
// that does not answer), sends the source request, and on acceptance hands
// the socket to the broadcast server as one more listener of that stream,
// so the audio is encoded once. When the connection breaks (the server
// restarted, the network went away) it connects again after a bounded
// back-off. A refusal (wrong password, mount in use) is reported and tried
// again at the longest back-off, as the server's settings may change.
// Nothing it does touches a recording.
class CIcecastRelay {
public:
    enum class State { Off, Connecting, Connected, Failed };
    struct Status {
        State state = State::Off;
        std::string message; // why it is not connected, for a person
    };

    static constexpr std::chrono::milliseconds kConnectTimeout{5000};
    static constexpr std::chrono::milliseconds kAnswerTimeout{5000};

    explicit CIcecastRelay(CBroadcastServer& server);
    ~CIcecastRelay();
    CIcecastRelay(const CIcecastRelay&) = delete;
    CIcecastRelay& operator=(const CIcecastRelay&) = delete;

    // Starts relaying to `target` (a running relay stops first).
    void Start(const IcecastTarget& target, const std::string& password, const std::string& stationName);
    // Disconnects and stops trying. Idempotent.
    void Stop();

    Status CurrentStatus() const;
    const IcecastTarget& Target() const { return target_; }
    // Called on the relay's thread at every change of the status.
    void SetStatusCallback(std::function<void(const Status&)> callback);
    // Waits until the state is `state`, or `timeout` passes; true when it is.
    bool WaitForState(State state, std::chrono::milliseconds timeout) const;

private:
    void Run();
    // A connected and accepted source socket, or -1 with `reason` set.
    int Connect(std::string& reason);
    // Waits until `fd` is ready for `events` or the deadline; false on a
    // stop or a timeout.
    bool WaitReady(int fd, short events, std::chrono::steady_clock::time_point deadline);
    void SetStatus(State state, const std::string& message);
    bool SleepUnlessStopped(std::chrono::milliseconds wait);

    CBroadcastServer& server_;
    IcecastTarget target_;
    std::string password_;
    std::string stationName_;
    std::thread thread_;
    int wakeFd_ = -1;
    std::atomic<bool> stop_{false};

    // Shared with the broadcast server's callback, which may come after
    // the relay has gone.
    struct Link {
        std::mutex mutex;
        std::condition_variable changed;
        bool gone = false;
        bool stop = false;
    };

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Status status_;
    std::shared_ptr<Link> link_;
    std::function<void(const Status&)> callback_;
};

// "connected", "connecting", ... with the reason, for status lines.
std::string DescribeRelayStatus(const CIcecastRelay::Status& status);

} // namespace korvo
