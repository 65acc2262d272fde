#include "audio/BroadcastServer.h"

#include "audio/HttpRequest.h"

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
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        ::close(fd);
        return E_FAIL;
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
    CloseFd(wakeFd_);
    listenFd_ = wakeFd_ = -1;
}

void CBroadcastServer::ConfigureSink(GstElement* sink)
{
    g_object_set(sink, "sync", FALSE, "async", FALSE, "enable-last-sample", FALSE, "recover-policy", 0,
                 "sync-method", 0, "unit-format", GST_FORMAT_BYTES, "units-max", kMaxListenerBacklogBytes,
                 "units-soft-max", static_cast<gint64>(-1), "buffers-max", -1, nullptr);
}

void CBroadcastServer::SetSink(GstElement* multifdsink)
{
    GstPtr<GstElement> old;
    gulong handler = 0;
    gulong leaving = 0;
    {
        std::lock_guard lock(mutex_);
        if (sink_.get() == multifdsink)
            return;
        old = std::move(sink_);
        handler = removedHandler_;
        leaving = leavingHandler_;
        removedHandler_ = leavingHandler_ = 0;
    }
    if (old) {
        DropHandedOver(old.get());
        g_signal_handler_disconnect(old.get(), handler);
        g_signal_handler_disconnect(old.get(), leaving);
        old.reset();
    }
    if (multifdsink) {
        // A listener the sink could not write to for this long has stopped
        // reading: it is let go.
        g_object_set(multifdsink, "timeout", static_cast<guint64>(stallTimeoutMs_.load()) * GST_MSECOND,
                     nullptr);
        GstPtr<GstElement> sink = Ref(multifdsink);
        gulong id = g_signal_connect(multifdsink, "client-fd-removed", G_CALLBACK(OnClientRemoved), this);
        gulong leaving = g_signal_connect(multifdsink, "client-removed", G_CALLBACK(OnClientLeaving), this);
        std::lock_guard lock(mutex_);
        sink_ = std::move(sink);
        removedHandler_ = id;
        leavingHandler_ = leaving;
    }
}

// Closes the sockets `sink` still held when it stopped. A sink lets go of
// its listeners when it stops ("client-fd-removed" closes those); whatever
// it never reported is closed here, once it can no longer write to them.
void CBroadcastServer::DropHandedOver(GstElement*)
{
    std::set<int> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(handedOver_);
        listenersChanged_.notify_all();
    }
    for (int fd : left)
        CloseFd(fd);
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
    {
        std::lock_guard lock(server->mutex_);
        ours = server->handedOver_.erase(fd) > 0;
        server->listenersChanged_.notify_all();
    }
    if (ours)
        CloseFd(fd);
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
    std::vector<int> stalled;
    GstPtr<GstElement> sink;
    {
        std::lock_guard lock(mutex_);
        for (int fd : handedOver_) {
            current.push_back(fd);
            std::uint64_t acknowledged = 0;
            std::uint64_t unsent = 0;
            if (ConnectionProgress(fd, acknowledged, unsent) &&
                stallWatch_.Observe(fd, acknowledged, unsent, now)) {
                // A reset: what it did not take is dropped at once.
                linger reset{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                stalled.push_back(fd);
            }
        }
        if (!stalled.empty() && sink_)
            sink = Ref(sink_.get());
    }
    stallWatch_.Keep(current);
    if (!sink)
        return;
    for (int fd : stalled) {
        stallWatch_.Forget(fd);
        g_signal_emit_by_name(sink.get(), "remove", fd); // its "client-fd-removed" closes it
    }
}

void CBroadcastServer::Run()
{
    std::vector<Pending> pending;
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
        auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(nextDeadline - now).count();
        int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(waitMs, 0) + 1));
        if (ready < 0 && errno != EINTR)
            break;
        if (stop_)
            break;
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
        if (fds[1].revents & POLLIN)
            Accept(pending);
        DropStalledListeners();
    }
    for (Pending& p : pending)
        CloseFd(p.fd);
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
    int status = BroadcastStatusFor(request);
    bool headOnly = request.method == "HEAD";
    if (status == 200 && !headOnly) {
        HandOver(p.fd);
        return false;
    }
    Answer(p.fd, status, headOnly);
    return false;
}

// Answers and closes the connection.
void CBroadcastServer::Answer(int fd, int status, bool headOnly)
{
    SendAll(fd, headOnly ? HttpResponseHead(status) + "\r\n" : HttpErrorResponse(status));
    ::shutdown(fd, SHUT_WR);
    CloseFd(fd);
}

void CBroadcastServer::HandOver(int fd)
{
    GstPtr<GstElement> sink;
    {
        std::lock_guard lock(mutex_);
        if (sink_ && handedOver_.size() < maxListeners_)
            sink = Ref(sink_.get());
        if (sink)
            handedOver_.insert(fd);
        listenersChanged_.notify_all();
    }
    if (!sink) {
        Answer(fd, 503, false);
        return;
    }
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kListenerSendBuffer, sizeof kListenerSendBuffer);
    if (!SendAll(fd, HttpResponseHead(200) + "\r\n")) {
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
}

} // namespace korvo
