/*
 * Carries quit signals from the signal handler to the event loop through a pipe. OnQuitSignal
 * writes the number as one byte, the notifier wakes on it, and Drain passes it to the handler
 * outside signal context. The destructor restores the default actions but leaves the pipe open.
 */
#include "core/QuitSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace korvo {
namespace {

// Kept open for the life of the process: a signal may arrive while the
// object is being destroyed.
int g_quitPipe[2] = {-1, -1};
constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};

extern "C" void OnQuitSignal(int signal)
{
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char code = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(g_quitPipe[1], &code, 1);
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

CQuitSignals::CQuitSignals(Handler handler) : handler_(std::move(handler))
{
    if (g_quitPipe[0] < 0 && ::pipe2(g_quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(g_quitPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });
    // Installed last, so that the pipe and its notifier exist before OnQuitSignal can run.
    for (int signal : kQuitSignals)
        Install(signal, OnQuitSignal, SA_RESTART | SA_RESETHAND);
}

CQuitSignals::~CQuitSignals()
{
    for (int signal : kQuitSignals)
        Install(signal, SIG_DFL, 0);
}

void CQuitSignals::Drain()
{
    unsigned char code = 0;
    // The pipe does not block, so read fails once it is empty and ends the loop.
    while (::read(g_quitPipe[0], &code, 1) == 1) {
        if (handler_)
            handler_(code);
    }
}

} // namespace korvo
