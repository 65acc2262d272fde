#pragma once

#include "audio/GstPtr.h"
#include "audio/ListenerStallWatch.h"
#include "audio/ListeningPage.h"
#include "audio/LiveFormat.h"
#include "audio/LiveStreams.h"
#include "platform/ResultCodes.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <gst/gst.h>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace korvo {

// The network side of a broadcast: an HTTP/1.1 listener on the broadcast
// port. A player that asks for GET / gets "200 OK" with the WMA stream's
// content type and is then handed to the stream's multifdsink, which sends
// it the ASF header and the live packets. "/live.opus" and "/live.mp3" serve
// the same audio as Ogg Opus and MP3 from encoders that run only while
// someone listens (CLiveStreams). A browser asking for "/" gets the
// listening page, which follows the receiver through "/status.json" and the
// event stream "/events". Other methods get 405, other paths 404, malformed
// requests 400, and listeners beyond the limit 503. Every stream's listeners
// share one limit and the same rules.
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
    // Pages following the event stream at once; more get 503.
    static constexpr std::size_t kMaxEventListeners = 64;
    // An open-format encoder without listeners stops after this long (a
    // player that reconnects at once finds it still running).
    static constexpr int kLiveIdleStopMs = 3000;
    // The event stream's keep-alive comment, so proxies keep it open.
    static constexpr int kEventKeepAliveMs = 15000;

    CBroadcastServer();
    ~CBroadcastServer();
    CBroadcastServer(const CBroadcastServer&) = delete;
    CBroadcastServer& operator=(const CBroadcastServer&) = delete;

    // Listens on `port` of every address (0: a free port of the system's
    // choice) and starts accepting; on success `port` holds the port in use.
    // A port in use fails. An open server is closed first.
    HResult Open(std::uint32_t& port);
    // Stops accepting; listeners already served stay with the WMA sink. The
    // open-format encoders stop, their listeners and the event streams are
    // let go.
    void Close();
    bool IsOpen() const { return listenFd_ >= 0; }

    // The multifdsink that serves the stream (configured by ConfigureSink),
    // or null while there is none: requests then get 503. The previous sink
    // must have stopped (state NULL); the sockets it still held are closed.
    void SetSink(GstElement* multifdsink);

    // Captured audio for the open-format streams; any thread. Encoded only
    // while a stream has listeners.
    void PushAudio(GstSample* sample);
    bool IsLiveStreamRunning(LiveFormat format) const { return live_.IsRunning(format); }
    // Waits until `format`'s encoder runs (or has stopped, `running` false),
    // or `timeout` passes; true when it did.
    bool WaitForLiveStream(LiveFormat format, bool running, std::chrono::milliseconds timeout) const;
    // Hands `fd`, a source connection to a streaming server that has
    // accepted it, to `format`'s stream (started for it) as one more
    // listener. `gone` is called once, on some thread, when the stream lets
    // go of it (the socket is closed then), also when it cannot be taken.
    void AddRelay(int fd, LiveFormat format, std::function<void()> gone);
    // Lets go of a relay added before (its `gone` follows).
    void RemoveRelay(int fd);

    // What the listening page shows; the event streams get it at once.
    void SetStatus(const BroadcastStatus& status);
    BroadcastStatus Status() const;

    // Listeners of every stream together.
    std::size_t ListenerCount() const;
    std::size_t EventListenerCount() const { return eventListeners_.load(); }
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
    void SetLiveIdleStopMs(int ms) { liveIdleStopMs_ = ms; }

    // Applies the settings every broadcast sink needs: slow listeners are
    // dropped after a bounded backlog, late joiners start with the header
    // and the latest packet at once instead of waiting for the next.
    static void ConfigureSink(GstElement* multifdsink);

private:
    struct Pending;
    // A stream's sink and its signal handlers. Index 0 is the WMA stream,
    // then one per LiveFormat.
    struct Stream {
        GstPtr<GstElement> sink;
        gulong removedHandler = 0;
        gulong leavingHandler = 0;
        std::chrono::steady_clock::time_point lastListened{};
    };
    static constexpr std::size_t kWmaStream = 0;
    static constexpr std::size_t kStreamCount = 1 + kLiveFormatCount;
    static constexpr std::size_t StreamOf(LiveFormat format) { return 1 + IndexOf(format); }

    void Run();
    void Accept(std::vector<Pending>& pending);
    // False when the connection is finished with (answered or failed).
    bool ReadRequest(Pending& p);
    void Answer(int fd, int status, bool headOnly);
    // Answers with a whole body (page, style, script, status) and closes.
    void AnswerWith(int fd, const std::string& head, std::string_view body, bool headOnly);
    void AnswerPage(int fd, std::string_view contentType, std::string_view body, bool headOnly);
    // `withHead`: the answer's head goes first (a relay has had its own).
    bool HandOver(int fd, std::size_t stream, bool withHead = true);
    void Wake();
    // Relays handed over or let go (accept thread).
    void ServeRelayRequests();
    // Takes the `gone` callback of a relay socket, if it is one (locked).
    std::function<void()> TakeRelayGone(int fd);
    // The sink of `format`'s encoder, started for a first listener.
    bool EnsureLiveStream(LiveFormat format);
    // Stops the encoders nobody has listened to for the idle limit.
    void StopIdleLiveStreams();
    void AttachSink(std::size_t stream, GstElement* multifdsink);
    void DetachSink(std::size_t stream);
    void DropHandedOver(std::size_t stream);
    // Event streams (accept thread only).
    void AddEventListener(int fd, bool headOnly);
    void SendToEventListeners(const std::string& text);
    void CloseEventListeners();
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

    std::atomic<int> liveIdleStopMs_{kLiveIdleStopMs};

    mutable std::mutex mutex_;
    mutable std::condition_variable listenersChanged_;
    std::array<Stream, kStreamCount> streams_;
    std::map<int, std::size_t> handedOver_; // listener socket → its stream
    BroadcastStatus status_;
    std::uint64_t statusVersion_ = 0;
    struct RelayRequest {
        int fd;
        LiveFormat format;
        std::function<void()> gone; // empty: a removal
    };
    std::vector<RelayRequest> relayRequests_;
    std::map<int, std::function<void()>> relayGone_;

    CLiveStreams live_;
    // Event streams (accept thread only, but for their count).
    std::vector<int> eventFds_;
    std::atomic<std::size_t> eventListeners_{0};
    std::uint64_t sentStatusVersion_ = 0;
    std::chrono::steady_clock::time_point nextKeepAlive_{};
    ListenerStallWatch stallWatch_{std::chrono::milliseconds(kListenerStallTimeoutMs)}; // accept thread only
};

} // namespace korvo
