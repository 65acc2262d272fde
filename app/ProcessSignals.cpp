/*
 * Sets the signal dispositions for the whole process, so writes made by libraries and other
 * threads are covered too.
 */
#include "app/ProcessSignals.h"

#include <csignal>
#include <initializer_list>

namespace korvo {

void IgnoreWriteFailureSignals()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int signal : {SIGPIPE, SIGXFSZ})
        ::sigaction(signal, &ignore, nullptr);
}

} // namespace korvo
