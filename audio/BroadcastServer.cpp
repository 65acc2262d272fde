#include "audio/BroadcastServer.h"

#include "audio/BroadcastRoute.h"
#include "audio/HttpRequest.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/sockios.h>
#include <linux/tcp.h> // tcp_info with the acknowledged byte count
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvo {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Backlog of a listener in bytes before the sink drops it (about 20 s of the
// highest bitrate).
constexpr gint64 kMaxListenerBacklogBytes = 512 * 1024;
// What a new listener gets at once of the audio sent before it came.
constexpr guint64 kJoinBurst = 3 * GST_SECOND;
// The kernel's send buffer of a listener socket (it doubles it), so a
// listener that reads nothing holds little kernel memory and the sink soon
// finds it cannot write to it.
constexpr int kListenerSendBuffer = 16 * 1024;

// The sink's reason for letting a listener go (GstMultiHandleSinkClientStatus,
// not in a public header) by its nick; -1 when unknown.
gint ClientStatus(const char* nick)
{
    const GType type = g_type_from_name("GstMultiHandleSinkClientStatus");
    if (type == 0)
        return -1;
    struct ClassUnref {
        void operator()(GEnumClass* klass) const { g_type_class_unref(klass); }
    };
    const std::unique_ptr<GEnumClass, ClassUnref> klass(static_cast<GEnumClass*>(g_type_class_ref(type)));
    const GEnumValue* value = g_enum_get_value_by_nick(klass.get(), nick);
    return value ? value->value : -1;
}

void CloseFd(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

// Sends all of `text` without blocking and without SIGPIPE; false when the
// peer cannot take it right now or has gone.
bool SendAll(int fd, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size()) {
        ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

int BindListener(std::uint32_t port)
{
    int one = 1;
    int zero = 0;
    // Dual-stack first, so IPv4 and IPv6 listeners both reach us.
    int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
        sockaddr_in6 addr{};
        addr.sin6_family = AF_INET6;
        addr.sin6_addr = in6addr_any;
        addr.sin6_port = htons(static_cast<std::uint16_t>(port));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            return fd;
        int error = errno;
        ::close(fd);
        if (error != EAFNOSUPPORT && error != EADDRNOTAVAIL)
            return -1;
    }
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::uint32_t BoundPort(int fd)
{
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
        return 0;
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
}

} // namespace

struct CBroadcastServer::Pending {
    int fd;
    std::string received;
    SteadyClock::time_point deadline;
};

CBroadcastServer::CBroadcastServer() = default;

CBroadcastServer::~CBroadcastServer()
{
    Close();
    SetSink(nullptr);
}

HResult CBroadcastServer::Open(std::uint32_t& port)
{
    Close();
    if (port > 65535)
        return E_INVALIDARG;
    int fd = BindListener(port);
    if (fd < 0)
        return E_FAIL;
    if (::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return E_FAIL;
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        ::close(fd);
        return E_FAIL;
    }
    {
        std::lock_guard lock(mutex_);
        wakeFd_ = wake;
    }
    listenFd_ = fd;
    port = BoundPort(fd);
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return S_OK;
}

void CBroadcastServer::Close()
{
    if (thread_.joinable()) {
        stop_ = true;
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    CloseFd(listenFd_);
    listenFd_ = -1;
    {
        std::lock_guard lock(mutex_);
        CloseFd(wakeFd_);
        wakeFd_ = -1;
    }
    for (LiveFormat format : kLiveFormats) {
        live_.Release(format);
        DetachSink(StreamOf(format));
    }
    // Relays that came after the last look are let go as well.
    std::vector<RelayRequest> requests;
    {
        std::lock_guard lock(mutex_);
        requests.swap(relayRequests_);
    }
    for (RelayRequest& r : requests) {
        if (r.gone) {
            CloseFd(r.fd);
            r.gone();
        }
    }
}

void CBroadcastServer::ConfigureSink(GstElement* sink)
{
    // A new listener starts with the last seconds the sink holds (every
    // packet of these streams starts cleanly), so its first audio follows
    // the header at once and a player's buffer fills without waiting.
    g_object_set(sink, "sync", FALSE, "async", FALSE, "enable-last-sample", FALSE, "recover-policy", 0,
                 "sync-method", 5 /* burst-with-keyframe */, "burst-format", GST_FORMAT_TIME, "burst-value",
                 kJoinBurst, "time-min", static_cast<gint64>(kJoinBurst), "unit-format", GST_FORMAT_BYTES,
                 "units-max", kMaxListenerBacklogBytes, "units-soft-max", static_cast<gint64>(-1),
                 "buffers-max", -1, nullptr);
}

void CBroadcastServer::SetSink(GstElement* multifdsink)
{
    {
        std::lock_guard lock(mutex_);
        if (streams_[kWmaStream].sink.get() == multifdsink)
            return;
    }
    DetachSink(kWmaStream);
    if (multifdsink)
        AttachSink(kWmaStream, multifdsink);
}

void CBroadcastServer::AttachSink(std::size_t stream, GstElement* multifdsink)
{
    // A listener the sink could not write to for this long has stopped
    // reading: it is let go.
    g_object_set(multifdsink, "timeout", static_cast<guint64>(stallTimeoutMs_.load()) * GST_MSECOND, nullptr);
    GstPtr<GstElement> sink = Ref(multifdsink);
    gulong removed = g_signal_connect(multifdsink, "client-fd-removed", G_CALLBACK(OnClientRemoved), this);
    gulong leaving = g_signal_connect(multifdsink, "client-removed", G_CALLBACK(OnClientLeaving), this);
    std::lock_guard lock(mutex_);
    Stream& s = streams_[stream];
    s.sink = std::move(sink);
    s.removedHandler = removed;
    s.leavingHandler = leaving;
    s.lastListened = SteadyClock::now();
    listenersChanged_.notify_all();
}

void CBroadcastServer::DetachSink(std::size_t stream)
{
    GstPtr<GstElement> old;
    gulong removed = 0;
    gulong leaving = 0;
    {
        std::lock_guard lock(mutex_);
        Stream& s = streams_[stream];
        old = std::move(s.sink);
        removed = s.removedHandler;
        leaving = s.leavingHandler;
        s.removedHandler = s.leavingHandler = 0;
    }
    if (!old)
        return;
    DropHandedOver(stream);
    g_signal_handler_disconnect(old.get(), removed);
    g_signal_handler_disconnect(old.get(), leaving);
}

// Closes the sockets a stream's sink still held when it stopped. A sink
// lets go of its listeners when it stops ("client-fd-removed" closes those);
// whatever it never reported is closed here, once it can no longer write to
// them.
void CBroadcastServer::DropHandedOver(std::size_t stream)
{
    std::vector<int> left;
    std::vector<std::function<void()>> relaysGone;
    {
        std::lock_guard lock(mutex_);
        for (auto it = handedOver_.begin(); it != handedOver_.end();) {
            if (it->second == stream) {
                left.push_back(it->first);
                if (auto gone = TakeRelayGone(it->first))
                    relaysGone.push_back(std::move(gone));
                it = handedOver_.erase(it);
            } else {
                ++it;
            }
        }
        listenersChanged_.notify_all();
    }
    for (int fd : left)
        CloseFd(fd);
    for (auto& gone : relaysGone)
        gone();
}

// A listener the sink let go of for being too slow, or after an error,
// gets a reset instead of an orderly close: the stream it did not take is
// dropped at once instead of waiting in the kernel behind its closed window.
void CBroadcastServer::OnClientLeaving(GstElement*, gint fd, gint status, gpointer self)
{
    static const gint kSlow = ClientStatus("slow");
    static const gint kError = ClientStatus("error");
    if (status != kSlow && status != kError)
        return;
    auto* server = static_cast<CBroadcastServer*>(self);
    std::lock_guard lock(server->mutex_);
    if (server->handedOver_.count(fd) > 0) {
        linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
}

void CBroadcastServer::OnClientRemoved(GstElement*, gint fd, gpointer self)
{
    auto* server = static_cast<CBroadcastServer*>(self);
    bool ours = false;
    std::function<void()> gone;
    {
        std::lock_guard lock(server->mutex_);
        ours = server->handedOver_.erase(fd) > 0;
        if (ours)
            gone = server->TakeRelayGone(fd);
        server->listenersChanged_.notify_all();
    }
    if (ours)
        CloseFd(fd);
    if (gone)
        gone();
}

bool CBroadcastServer::WaitForLiveStream(LiveFormat format, bool running,
                                         std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return listenersChanged_.wait_for(
        lock, timeout, [&] { return (streams_[StreamOf(format)].sink != nullptr) == running; });
}

void CBroadcastServer::Wake()
{
    if (wakeFd_ >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
    }
}

void CBroadcastServer::AddRelay(int fd, LiveFormat format, std::function<void()> gone)
{
    {
        std::lock_guard lock(mutex_);
        if (wakeFd_ >= 0) {
            relayRequests_.push_back({fd, format, std::move(gone)});
            Wake();
            return;
        }
    }
    CloseFd(fd); // no broadcast runs
    if (gone)
        gone();
}

void CBroadcastServer::RemoveRelay(int fd)
{
    std::lock_guard lock(mutex_);
    relayRequests_.push_back({fd, LiveFormat::Opus, {}});
    Wake();
}

std::function<void()> CBroadcastServer::TakeRelayGone(int fd)
{
    std::function<void()> gone;
    if (auto it = relayGone_.find(fd); it != relayGone_.end()) {
        gone = std::move(it->second);
        relayGone_.erase(it);
    }
    return gone;
}

void CBroadcastServer::ServeRelayRequests()
{
    std::vector<RelayRequest> requests;
    {
        std::lock_guard lock(mutex_);
        requests.swap(relayRequests_);
    }
    for (RelayRequest& r : requests) {
        if (!r.gone) {
            GstPtr<GstElement> sink;
            {
                std::lock_guard lock(mutex_);
                // Only while it is still the relay: a closed relay's number
                // may belong to a new listener by now.
                auto it = handedOver_.find(r.fd);
                if (relayGone_.count(r.fd) > 0 && it != handedOver_.end() && streams_[it->second].sink)
                    sink = Ref(streams_[it->second].sink.get());
            }
            if (sink)
                g_signal_emit_by_name(sink.get(), "remove", r.fd); // "client-fd-removed" closes it
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            relayGone_[r.fd] = r.gone;
        }
        if (!EnsureLiveStream(r.format) || !HandOver(r.fd, StreamOf(r.format), false)) {
            std::function<void()> gone;
            {
                std::lock_guard lock(mutex_);
                gone = TakeRelayGone(r.fd);
            }
            if (gone) {
                CloseFd(r.fd);
                gone();
            }
        }
    }
}

void CBroadcastServer::PushAudio(GstSample* sample)
{
    live_.Push(sample);
}

void CBroadcastServer::SetStatus(const BroadcastStatus& status)
{
    {
        std::lock_guard lock(mutex_);
        if (status_ == status)
            return;
        status_ = status;
        ++statusVersion_;
        Wake();
    }
}

BroadcastStatus CBroadcastServer::Status() const
{
    std::lock_guard lock(mutex_);
    return status_;
}

std::size_t CBroadcastServer::ListenerCount() const
{
    std::lock_guard lock(mutex_);
    return handedOver_.size();
}

bool CBroadcastServer::WaitForListeners(const std::function<bool(std::size_t)>& ready,
                                        std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return listenersChanged_.wait_for(lock, timeout, [&] { return ready(handedOver_.size()); });
}

namespace {

// The acknowledged and the unsent bytes of a listener's connection; false
// when the system cannot tell.
bool ConnectionProgress(int fd, std::uint64_t& acknowledged, std::uint64_t& unsent)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    int queued = 0;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 || ::ioctl(fd, SIOCOUTQ, &queued) != 0)
        return false;
    acknowledged = info.tcpi_bytes_acked;
    unsent = static_cast<std::uint64_t>(std::max(queued, 0));
    return true;
}

} // namespace

void CBroadcastServer::DropStalledListeners()
{
    stallWatch_.SetLimit(std::chrono::milliseconds(stallTimeoutMs_.load()));
    const auto now = SteadyClock::now();
    std::vector<int> current;
    std::vector<std::pair<int, GstPtr<GstElement>>> stalled;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [fd, stream] : handedOver_) {
            current.push_back(fd);
            std::uint64_t acknowledged = 0;
            std::uint64_t unsent = 0;
            if (ConnectionProgress(fd, acknowledged, unsent) &&
                stallWatch_.Observe(fd, acknowledged, unsent, now) && streams_[stream].sink) {
                // A reset: what it did not take is dropped at once.
                linger reset{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                stalled.emplace_back(fd, Ref(streams_[stream].sink.get()));
            }
        }
    }
    stallWatch_.Keep(current);
    for (auto& [fd, sink] : stalled) {
        stallWatch_.Forget(fd);
        g_signal_emit_by_name(sink.get(), "remove", fd); // its "client-fd-removed" closes it
    }
}

void CBroadcastServer::StopIdleLiveStreams()
{
    const auto now = SteadyClock::now();
    const auto idleLimit = std::chrono::milliseconds(liveIdleStopMs_.load());
    for (LiveFormat format : kLiveFormats) {
        const std::size_t stream = StreamOf(format);
        bool idle = false;
        {
            std::lock_guard lock(mutex_);
            Stream& s = streams_[stream];
            if (!s.sink)
                continue;
            // An open listening page counts as a listener of the stream its
            // player starts with, so its play button sounds at once.
            const bool pageOpen = format == LiveFormat::Opus && !eventFds_.empty();
            const bool listened =
                pageOpen || std::any_of(handedOver_.begin(), handedOver_.end(),
                                        [&](const auto& entry) { return entry.second == stream; });
            if (listened)
                s.lastListened = now;
            idle = !listened && now - s.lastListened >= idleLimit;
        }
        if (idle) {
            live_.Release(format);
            DetachSink(stream);
        }
    }
}

bool CBroadcastServer::EnsureLiveStream(LiveFormat format)
{
    const std::size_t stream = StreamOf(format);
    {
        std::lock_guard lock(mutex_);
        if (streams_[stream].sink)
            return true;
    }
    GstElement* sink = live_.Acquire(format);
    if (!sink)
        return false;
    AttachSink(stream, sink);
    return true;
}

void CBroadcastServer::AddEventListener(int fd, bool headOnly)
{
    if (!headOnly && eventFds_.size() >= kMaxEventListeners) {
        Answer(fd, 503, false);
        return;
    }
    std::string head = HttpOkHead("text/event-stream", -1, PageSecurityHeaders()) + "\r\n";
    if (headOnly) {
        AnswerWith(fd, head, {}, true);
        return;
    }
    // The browser reconnects after two seconds when the stream breaks; the
    // current status comes first.
    if (!SendAll(fd, head + "retry: 2000\n\n" + StatusEvent(Status()))) {
        CloseFd(fd);
        return;
    }
    eventFds_.push_back(fd);
    eventListeners_ = eventFds_.size();
    EnsureLiveStream(LiveFormat::Opus);
}

// Sends `text` to every event stream; one that cannot take it (gone, or so
// far behind that its buffer is full) is let go.
void CBroadcastServer::SendToEventListeners(const std::string& text)
{
    std::vector<int> kept;
    for (int fd : eventFds_) {
        if (SendAll(fd, text))
            kept.push_back(fd);
        else
            CloseFd(fd);
    }
    eventFds_.swap(kept);
    eventListeners_ = eventFds_.size();
}

void CBroadcastServer::CloseEventListeners()
{
    for (int fd : eventFds_)
        CloseFd(fd);
    eventFds_.clear();
    eventListeners_ = 0;
}

void CBroadcastServer::Run()
{
    std::vector<Pending> pending;
    {
        std::lock_guard lock(mutex_);
        sentStatusVersion_ = statusVersion_;
    }
    nextKeepAlive_ = SteadyClock::now() + std::chrono::milliseconds(kEventKeepAliveMs);
    while (!stop_) {
        std::vector<pollfd> fds;
        fds.push_back({wakeFd_, POLLIN, 0});
        auto now = SteadyClock::now();
        const bool accepting = now >= acceptPausedUntil_;
        fds.push_back({accepting ? listenFd_ : -1, POLLIN, 0});
        // Listeners are looked at every second for a stall.
        auto nextDeadline = std::min(now + std::chrono::seconds(1),
                                     accepting ? now + std::chrono::seconds(1) : acceptPausedUntil_);
        for (const Pending& p : pending) {
            fds.push_back({p.fd, POLLIN, 0});
            nextDeadline = std::min(nextDeadline, p.deadline);
        }
        // An event stream that closes shows as readable (its end).
        const std::size_t firstEvent = fds.size();
        for (int fd : eventFds_)
            fds.push_back({fd, POLLRDHUP, 0});
        auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(nextDeadline - now).count();
        int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(waitMs, 0) + 1));
        if (ready < 0 && errno != EINTR)
            break;
        if (stop_)
            break;
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] auto n = ::read(wakeFd_, &count, sizeof count);
        }
        std::vector<Pending> still;
        now = SteadyClock::now();
        for (std::size_t i = 0; i < pending.size(); ++i) {
            Pending& p = pending[i];
            bool keep = true;
            if (fds[i + 2].revents)
                keep = ReadRequest(p);
            if (keep && now >= p.deadline) {
                CloseFd(p.fd); // a request that never completes is given up
                keep = false;
            }
            if (keep)
                still.push_back(std::move(p));
        }
        pending.swap(still);
        // Event streams whose pages went away (polled before new ones came).
        std::vector<int> open;
        for (std::size_t i = 0; i < fds.size() - firstEvent; ++i) {
            if (fds[firstEvent + i].revents & (POLLRDHUP | POLLHUP | POLLERR))
                CloseFd(fds[firstEvent + i].fd);
            else
                open.push_back(fds[firstEvent + i].fd);
        }
        for (std::size_t i = fds.size() - firstEvent; i < eventFds_.size(); ++i)
            open.push_back(eventFds_[i]);
        eventFds_.swap(open);
        eventListeners_ = eventFds_.size();
        if (fds[1].revents & POLLIN)
            Accept(pending);
        ServeRelayRequests();
        std::uint64_t version = 0;
        BroadcastStatus status;
        {
            std::lock_guard lock(mutex_);
            version = statusVersion_;
            status = status_;
        }
        if (version != sentStatusVersion_) {
            sentStatusVersion_ = version;
            SendToEventListeners(StatusEvent(status));
        }
        if (now >= nextKeepAlive_) {
            nextKeepAlive_ = now + std::chrono::milliseconds(kEventKeepAliveMs);
            SendToEventListeners(": keep-alive\n\n");
        }
        DropStalledListeners();
        StopIdleLiveStreams();
    }
    for (Pending& p : pending)
        CloseFd(p.fd);
    CloseEventListeners();
}

// Takes every waiting connection at once. When the requests being read
// reach their limit, the oldest is served if its request is complete and
// given up otherwise: connections that never send a request cannot keep a
// real listener waiting.
void CBroadcastServer::Accept(std::vector<Pending>& pending)
{
    while (true) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors or memory: the connection stays queued; wait
            // a little instead of spinning on it.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                acceptPausedUntil_ = SteadyClock::now() + std::chrono::milliseconds(100);
            return; // EAGAIN: none left
        }
        if (pending.size() >= maxPendingRequests_.load() && !pending.empty()) {
            // The oldest is answered when its request has come, else given up.
            if (ReadRequest(pending.front()))
                CloseFd(pending.front().fd);
            pending.erase(pending.begin());
        }
        auto deadline = SteadyClock::now() + std::chrono::milliseconds(requestTimeoutMs_.load());
        pending.push_back({fd, {}, deadline});
    }
}

bool CBroadcastServer::ReadRequest(Pending& p)
{
    char chunk[2048];
    while (true) {
        ssize_t n = ::recv(p.fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            CloseFd(p.fd);
            return false;
        }
        p.received.append(chunk, static_cast<std::size_t>(n));
        if (p.received.size() > kMaxRequestHead)
            break;
    }
    HttpRequest request = ParseHttpRequest(p.received);
    if (request.state == HttpRequest::State::Incomplete)
        return true;
    if (request.state == HttpRequest::State::Malformed) {
        Answer(p.fd, 400, false);
        return false;
    }
    const bool headOnly = request.method == "HEAD";
    const BroadcastRoute route = BroadcastRouteFor(request);
    switch (route) {
    case BroadcastRoute::WmaStream:
        if (headOnly)
            Answer(p.fd, 200, true);
        else
            HandOver(p.fd, kWmaStream);
        break;
    case BroadcastRoute::OpusStream:
    case BroadcastRoute::Mp3Stream: {
        const LiveFormat format = route == BroadcastRoute::OpusStream ? LiveFormat::Opus : LiveFormat::Mp3;
        if (headOnly)
            AnswerWith(p.fd, HttpOkHead(LiveContentTypeOf(format)) + "\r\n", {}, true);
        else if (ListenerCount() >= maxListeners_ || !EnsureLiveStream(format))
            Answer(p.fd, 503, false);
        else
            HandOver(p.fd, StreamOf(format));
        break;
    }
    case BroadcastRoute::Page:
        AnswerPage(p.fd, "text/html; charset=utf-8", web::ListenHtml(), headOnly);
        break;
    case BroadcastRoute::PageStyle:
        AnswerPage(p.fd, "text/css; charset=utf-8", web::ListenCss(), headOnly);
        break;
    case BroadcastRoute::PageScript:
        AnswerPage(p.fd, "text/javascript; charset=utf-8", web::ListenJs(), headOnly);
        break;
    case BroadcastRoute::Status:
        AnswerPage(p.fd, "application/json", StatusJson(Status()), headOnly);
        break;
    case BroadcastRoute::Events:
        AddEventListener(p.fd, headOnly);
        break;
    case BroadcastRoute::NotFound:
        Answer(p.fd, 404, headOnly);
        break;
    case BroadcastRoute::MethodNotAllowed:
        Answer(p.fd, 405, headOnly);
        break;
    }
    return false;
}

// Answers and closes the connection.
void CBroadcastServer::Answer(int fd, int status, bool headOnly)
{
    SendAll(fd, headOnly ? HttpResponseHead(status) + "\r\n" : HttpErrorResponse(status));
    ::shutdown(fd, SHUT_WR);
    CloseFd(fd);
}

void CBroadcastServer::AnswerPage(int fd, std::string_view contentType, std::string_view body, bool headOnly)
{
    const std::string head =
        HttpOkHead(contentType, static_cast<long long>(body.size()), PageSecurityHeaders()) + "\r\n";
    AnswerWith(fd, head, body, headOnly);
}

void CBroadcastServer::AnswerWith(int fd, const std::string& head, std::string_view body, bool headOnly)
{
    SendAll(fd, headOnly ? head : head + std::string(body));
    ::shutdown(fd, SHUT_WR);
    CloseFd(fd);
}

bool CBroadcastServer::HandOver(int fd, std::size_t stream, bool withHead)
{
    GstPtr<GstElement> sink;
    {
        std::lock_guard lock(mutex_);
        if (streams_[stream].sink && handedOver_.size() < maxListeners_)
            sink = Ref(streams_[stream].sink.get());
        if (sink)
            handedOver_.emplace(fd, stream);
        listenersChanged_.notify_all();
    }
    if (!sink) {
        if (!withHead)
            return false; // the relay's owner closes it
        Answer(fd, 503, false);
        return true;
    }
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kListenerSendBuffer, sizeof kListenerSendBuffer);
    const std::string head = stream == kWmaStream ? HttpResponseHead(200)
                                                  : HttpOkHead(LiveContentTypeOf(kLiveFormats[stream - 1]));
    if (withHead && !SendAll(fd, head + "\r\n")) {
        bool ours = false;
        {
            std::lock_guard lock(mutex_);
            ours = handedOver_.erase(fd) > 0;
            listenersChanged_.notify_all();
        }
        if (ours)
            CloseFd(fd);
    } else {
        g_signal_emit_by_name(sink.get(), "add", fd);
    }
    return true;
}

} // namespace korvo
