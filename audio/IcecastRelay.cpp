/*
 * Keeps a broadcast connected to an Icecast server from a thread of its own, reconnecting with
 * growing care for as long as it is not stopped. Run loops over Connect, which opens the socket
 * and completes the source request, then hands the socket to the broadcast server and waits on a
 * Link until the server drops it or Stop asks for the end. Stop reaches the thread in two ways:
 * the eventfd ends waits in poll, and the Link's condition variable ends the wait while connected.
 * Status changes go through SetStatus, which informs both waiters and the callback.
 */
#include "audio/IcecastRelay.h"

#include "audio/BroadcastServer.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvo {
namespace {

using SteadyClock = std::chrono::steady_clock;

void CloseFd(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

} // namespace

CIcecastRelay::CIcecastRelay(CBroadcastServer& server) : server_(server) {}

CIcecastRelay::~CIcecastRelay()
{
    Stop();
}

void CIcecastRelay::Start(const IcecastTarget& target, const std::string& password,
                          const std::string& stationName)
{
    // An earlier thread must be joined before the fields below change, since Run and Connect read
    // them without a lock. For the same reason they are all set before the new thread starts.
    Stop();
    target_ = target;
    password_ = password;
    stationName_ = stationName;
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    stop_ = false;
    SetStatus(State::Connecting, {});
    thread_ = std::thread([this] { Run(); });
}

void CIcecastRelay::Stop()
{
    if (!thread_.joinable())
        return;
    stop_ = true;
    std::uint64_t one = 1;
    // Nothing reads the eventfd, so it stays readable and each later poll on it returns at once
    // too. It may be closed only after the join, as the thread polls it until then.
    [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
    std::shared_ptr<Link> link;
    {
        // The shared pointer is copied under the lock and used outside it, so the Link stays alive
        // even if Run moves on to another.
        std::lock_guard lock(mutex_);
        link = link_;
    }
    if (link) {
        std::lock_guard lock(link->mutex);
        link->stop = true;
        link->changed.notify_all();
    }
    thread_.join();
    CloseFd(wakeFd_);
    wakeFd_ = -1;
    SetStatus(State::Off, {});
}

CIcecastRelay::Status CIcecastRelay::CurrentStatus() const
{
    std::lock_guard lock(mutex_);
    return status_;
}

void CIcecastRelay::SetStatusCallback(std::function<void(const Status&)> callback)
{
    std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
}

bool CIcecastRelay::WaitForState(State state, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return status_.state == state; });
}

void CIcecastRelay::SetStatus(State state, const std::string& message)
{
    std::function<void(const Status&)> callback;
    Status status;
    {
        std::lock_guard lock(mutex_);
        // An unchanged status wakes nobody and does not call the callback.
        if (status_.state == state && status_.message == message)
            return;
        status_ = {state, message};
        status = status_;
        callback = callback_;
        changed_.notify_all();
    }
    // The callback runs without the mutex held, so it can call CurrentStatus. It runs on whichever
    // thread changed the status: the relay's own during Run, the caller's in Start and Stop.
    if (callback)
        callback(status);
}

bool CIcecastRelay::WaitReady(int fd, short events, SteadyClock::time_point deadline)
{
    while (!stop_) {
        // The time left is worked out afresh each round, so an interrupted poll does not extend
        // the wait. The cast drops fractions and the + 1 makes up for it: with 1.5 ms left, poll
        // gets 2.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (left.count() <= 0)
            return false;
        pollfd fds[2] = {{fd, events, 0}, {wakeFd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno != EINTR)
            return false;
        // The wake descriptor is looked at first, so a stop wins even when the socket is ready as
        // well.
        if (fds[1].revents)
            return false;
        // Errors and hang-ups set revents too, so true means only that the socket has something to
        // report. Callers learn the outcome from the call that follows.
        if (fds[0].revents)
            return true;
    }
    return false;
}

bool CIcecastRelay::SleepUnlessStopped(std::chrono::milliseconds wait)
{
    pollfd fd{wakeFd_, POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(wait.count()));
    return !stop_;
}

// Returns a connected socket whose source request was accepted, which the caller then owns, or -1
// with `reason` filled in. Each failing path closes the socket itself.
int CIcecastRelay::Connect(std::string& reason)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(target_.port);
    if (::getaddrinfo(target_.host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        reason = "the Icecast server's name " + target_.host + " is not known";
        return -1;
    }
    int fd = -1;
    reason = "the Icecast server " + target_.host + ":" + port + " cannot be reached";
    // One deadline covers all addresses of the host, so a slow first address leaves less time for
    // the others.
    const auto deadline = SteadyClock::now() + kConnectTimeout;
    for (addrinfo* a = found; a && fd < 0 && !stop_; a = a->ai_next) {
        fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        int error = 0;
        socklen_t length = sizeof error;
        // The socket does not block, so connect normally reports EINPROGRESS. Once it turns
        // writable, SO_ERROR tells whether the connection was made.
        const bool started = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS;
        if (!started || !WaitReady(fd, POLLOUT, deadline) ||
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            if (error == ECONNREFUSED)
                reason = "the Icecast server " + target_.host + ":" + port +
                         " refused the connection (is it running?)";
            CloseFd(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0)
        return -1;

    const std::string request = IcecastSourceRequest(target_, password_, stationName_);
    std::size_t sent = 0;
    // Sending the request and waiting for the answer share this one deadline.
    const auto answerDeadline = SteadyClock::now() + kAnswerTimeout;
    while (sent < request.size()) {
        if (!WaitReady(fd, POLLOUT, answerDeadline)) {
            CloseFd(fd);
            return -1;
        }
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return; without it,
        // SIGPIPE would by default end the process.
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0 && errno != EAGAIN && errno != EINTR) {
            CloseFd(fd);
            return -1;
        }
        if (n > 0)
            sent += static_cast<std::size_t>(n);
    }
    std::string received;
    while (true) {
        if (!WaitReady(fd, POLLIN, answerDeadline)) {
            reason = "the Icecast server did not answer within " +
                     std::to_string(kAnswerTimeout.count() / 1000) + " s";
            CloseFd(fd);
            return -1;
        }
        char chunk[1024];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            reason = "the Icecast server closed the connection without an answer";
            CloseFd(fd);
            return -1;
        }
        if (n > 0)
            received.append(chunk, static_cast<std::size_t>(n));
        // The answer may arrive in pieces, so everything received so far is read again after each
        // chunk. Any state other than Accepted or Refused leads to another wait.
        const IcecastAnswer answer = ReadIcecastAnswer(received);
        if (answer.state == IcecastAnswer::State::Accepted)
            return fd;
        if (answer.state == IcecastAnswer::State::Refused) {
            reason = answer.reason;
            CloseFd(fd);
            return -1;
        }
    }
}

void CIcecastRelay::Run()
{
    ReconnectBackoff backoff;
    while (!stop_) {
        // The last failure's message is kept while trying again, so it is not lost between
        // attempts.
        SetStatus(State::Connecting, CurrentStatus().message);
        std::string reason;
        const int fd = Connect(reason);
        if (stop_) {
            CloseFd(fd);
            break;
        }
        if (fd < 0) {
            SetStatus(State::Failed, reason);
            // The result can be ignored because the loop condition tests `stop_` next.
            SleepUnlessStopped(backoff.Next());
            continue;
        }
        auto link = std::make_shared<Link>();
        {
            std::lock_guard lock(mutex_);
            link_ = link;
        }
        // Stop sets `stop_` before it reads `link_`, while this side publishes `link_` before it
        // tests `stop_`. Whichever comes second sees the other, so a stop in between is not
        // missed.
        if (stop_) { // a Stop that came before the link was there
            std::lock_guard lock(link->mutex);
            link->stop = true;
        }
        // From here on this code no longer closes `fd`. The callback holds its own reference to
        // the Link, so it can still run after Run has returned.
        server_.AddRelay(fd, target_.format, [link] {
            std::lock_guard lock(link->mutex);
            link->gone = true;
            link->changed.notify_all();
        });
        SetStatus(State::Connected, {});
        const auto connectedAt = SteadyClock::now();
        bool stopping = false;
        {
            std::unique_lock lock(link->mutex);
            link->changed.wait(lock, [&] { return link->gone || link->stop; });
            // If the server dropped the connection as the stop arrived, `gone` decides and there
            // is nothing to remove. The sleep below then returns at once and the loop ends.
            stopping = !link->gone;
        }
        if (stopping) {
            server_.RemoveRelay(fd);
            // The server lets go of it on its own thread; bounded, in case
            // the broadcast ended at the same moment.
            std::unique_lock lock(link->mutex);
            link->changed.wait_for(lock, std::chrono::seconds(5), [&] { return link->gone; });
            break;
        }
        // A connection that held for a while starts the back-off afresh.
        if (SteadyClock::now() - connectedAt > std::chrono::seconds(10))
            backoff.Reset();
        SetStatus(State::Failed, "the connection to the Icecast server was lost; connecting again");
        SleepUnlessStopped(backoff.Next());
    }
}

// Only Failed carries its message into the text; a message kept during Connecting is not shown.
std::string DescribeRelayStatus(const CIcecastRelay::Status& status)
{
    switch (status.state) {
    case CIcecastRelay::State::Off:
        return "off";
    case CIcecastRelay::State::Connecting:
        return "connecting";
    case CIcecastRelay::State::Connected:
        return "connected";
    case CIcecastRelay::State::Failed:
        return "not connected: " + status.message;
    }
    return {};
}

} // namespace korvo
