/*
 * Carries stop signals out of handler context to Qt's event loop through one process-wide pipe,
 * which the first object opens and later ones reuse. The constructor connects the notifier before
 * it installs the handlers, so no signal is written without a reader. If the pipe cannot be
 * opened, no handler is installed and the object stays invalid.
 */
#include "tools/korvoctl/SignalPipe.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace korvo::ctl {
namespace {

int g_pipe[2] = {-1, -1};
// Each asks the running command to finish: Ctrl-C, a kill, the terminal closed.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnSignal(int signal)
{
    // write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const unsigned char code = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(g_pipe[1], &code, 1);
    errno = saved;
}

void Install(int signal, void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

} // namespace

SignalPipe::SignalPipe(Handler handler) : handler_(std::move(handler))
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });
    for (int signal : kStopSignals)
        Install(signal, OnSignal, SA_RESTART | SA_RESETHAND);
}

SignalPipe::~SignalPipe()
{
    for (int signal : kStopSignals)
        Install(signal, SIG_DFL, 0);
}

void SignalPipe::Drain()
{
    unsigned char code = 0;
    // The pipe is non-blocking, so the loop ends once it is empty instead of hanging the event
    // loop.
    while (::read(g_pipe[0], &code, 1) == 1) {
        if (handler_)
            handler_(code);
    }
}

} // namespace korvo::ctl
