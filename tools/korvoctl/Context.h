#pragma once

#include "platform/Clock.h"
#include "tools/korvoctl/ArgReader.h"
#include "tools/korvoctl/EventLoop.h"
#include "tools/korvoctl/Options.h"
#include "tools/korvoctl/RadioSession.h"

#include <memory>
#include <string>

namespace korvo {
struct CodecFormat;
}

namespace korvo::ctl {

// What every command works with: the global options, the clock, the event
// loop and the radio session (created on first use, so that commands which only read
// files do not touch the receiver).
class Context {
public:
    explicit Context(GlobalOptions options);
    ~Context();

    const GlobalOptions& Options() const { return options_; }
    const Clock& TheClock() const { return clock_; }
    EventLoop& Loop() { return loop_; }
    RadioSession& Radio();
    CRadioController& Controller() { return Radio().Controller(); }

private:
    GlobalOptions options_;
    SystemClock clock_;
    EventLoop loop_;
    std::unique_ptr<RadioSession> radio_;
};

// Prints the error and the hint to --help; returns kExitUsage.
int UsageError(const std::string& message);
// Takes the remaining checks of a command line: kExitOk, or prints the error
// and gives kExitUsage.
int FinishArguments(ArgReader& args);

// The engine's format for a preference mnemonic ("WAV (Uncompressed)") or a
// format description ("WAV Format"), in any case, or the start of one
// mnemonic ("best"); null when none or several match.
const CodecFormat* FindFormatByName(CRadioController& controller, const std::string& name);
// The preference mnemonic of a format, else its description without the
// blanks around it.
std::string FormatName(CRadioController& controller, const CodecFormat* format);

// --minutes N and --seconds N together, in milliseconds; none when neither
// is given. A bad number is an error on `args`.
std::optional<std::int64_t> TakeDuration(ArgReader& args);

} // namespace korvo::ctl
