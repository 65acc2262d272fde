#pragma once

#include "audio/GstPtr.h"
#include "audio/ListenerStallWatch.h"
#include "platform/ResultCodes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <gst/gst.h>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace korvo {

// The network side of a broadcast: an HTTP/1.1 listener on the broadcast
// port. A listener that asks for GET / gets "200 OK" with the stream's
// content type and is then handed to the stream's multifdsink, which sends
// it the ASF header and the live packets. Other methods get 405, other paths
// 404, malformed requests 400, and listeners beyond the limit 503.
//
// One thread accepts connections and reads their requests; it never blocks
// on a single peer (non-blocking sockets, a deadline per request, the oldest
// unfinished request given up when too many wait). The multifdsink writes
// the stream on its own thread and drops listeners whose backlog passes its
// limit; the accept thread drops listeners that stopped reading (nothing
// of the waiting stream acknowledged for the stall limit). The server closes every socket it handed over
// when the sink lets go of it.
class CBroadcastServer {
public:
    static constexpr std::size_t kMaxListeners = 256;
    static constexpr int kRequestTimeoutMs = 10000;
    // Connections whose requests are read at once; a newer one makes the
    // oldest give way, so the accept path never waits.
    static constexpr std::size_t kMaxPendingRequests = 128;
    // A listener that has taken none of the stream waiting for it for this
    // long has stopped reading and is dropped (a pause of the stream does
    // not count).
    static constexpr int kListenerStallTimeoutMs = 15000;

    CBroadcastServer();
    ~CBroadcastServer();
    CBroadcastServer(const CBroadcastServer&) = delete;
    CBroadcastServer& operator=(const CBroadcastServer&) = delete;

    // Listens on `port` of every address (0: a free port of the system's
    // choice) and starts accepting; on success `port` holds the port in use.
    // A port in use fails. An open server is closed first.
    HResult Open(std::uint32_t& port);
    // Stops accepting; listeners already served stay with the sink.
    void Close();
    bool IsOpen() const { return listenFd_ >= 0; }

    // The multifdsink that serves the stream (configured by ConfigureSink),
    // or null while there is none: requests then get 503. The previous sink
    // must have stopped (state NULL); the sockets it still held are closed.
    void SetSink(GstElement* multifdsink);

    std::size_t ListenerCount() const;
    // Waits until `ready` holds for the number of listeners, or `timeout`
    // passes; true when it held. Woken by every change of the number.
    bool WaitForListeners(const std::function<bool(std::size_t)>& ready,
                          std::chrono::milliseconds timeout) const;
    // Test hooks: a shorter request deadline, a lower listener limit, fewer
    // requests read at once, a shorter stall limit (applied by SetSink).
    void SetRequestTimeoutMs(int ms) { requestTimeoutMs_ = ms; }
    void SetMaxListeners(std::size_t n) { maxListeners_ = n; }
    void SetMaxPendingRequests(std::size_t n) { maxPendingRequests_ = n > 0 ? n : 1; }
    void SetListenerStallTimeoutMs(int ms) { stallTimeoutMs_ = ms; }

    // Applies the settings every broadcast sink needs: slow listeners are
    // dropped after a bounded backlog, late joiners start with the header.
    static void ConfigureSink(GstElement* multifdsink);

private:
    struct Pending;

    void Run();
    void Accept(std::vector<Pending>& pending);
    // False when the connection is finished with (answered or failed).
    bool ReadRequest(Pending& p);
    void Answer(int fd, int status, bool headOnly);
    void HandOver(int fd);
    void DropHandedOver(GstElement* sink);
    // Lets go of listeners that stopped reading (ListenerStallWatch).
    void DropStalledListeners();
    static void OnClientRemoved(GstElement* sink, gint fd, gpointer self);
    static void OnClientLeaving(GstElement* sink, gint fd, gint status, gpointer self);

    std::chrono::steady_clock::time_point acceptPausedUntil_{};
    int listenFd_ = -1;
    int wakeFd_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requestTimeoutMs_{kRequestTimeoutMs};
    std::atomic<std::size_t> maxListeners_{kMaxListeners};
    std::atomic<std::size_t> maxPendingRequests_{kMaxPendingRequests};
    std::atomic<int> stallTimeoutMs_{kListenerStallTimeoutMs};

    mutable std::mutex mutex_;
    mutable std::condition_variable listenersChanged_;
    GstPtr<GstElement> sink_;
    gulong removedHandler_ = 0;
    gulong leavingHandler_ = 0;
    std::set<int> handedOver_;
    ListenerStallWatch stallWatch_{std::chrono::milliseconds(kListenerStallTimeoutMs)}; // accept thread only
};

} // namespace korvo
