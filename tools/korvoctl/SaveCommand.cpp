// save: asks a running korvoctl listen/run (or the Korvo window) to write
// the last minutes of its time-shift buffer to a file.
#include "schedule/BufferSaveBus.h"
#include "tools/korvoctl/Commands.h"
#include "tools/korvoctl/Output.h"
#include "tools/korvoctl/Values.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace korvo::ctl {
namespace {

// A whole number in [low, high], or none.
std::optional<std::int64_t> WholeNumber(const std::string& text, std::int64_t low, std::int64_t high)
{
    // Only digits get past this test, so signs, spaces and trailing letters are refused. The
    // nine-digit limit keeps strtoll far from overflow, which is why no range error is checked
    // after it.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const std::int64_t value = std::strtoll(text.c_str(), nullptr, 10);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

int RunSave(Context&, ArgReader& args)
{
    const std::optional<std::string> last = args.TakeOption("--last");
    const std::optional<std::string> seconds = args.TakeOption("--seconds");
    const bool all = args.TakeFlag("--all");
    const bool keep = args.TakeFlag("--keep-recording");
    const bool stop = args.TakeFlag("--stop");
    if (const int bad = FinishArguments(args))
        return bad;

    if (stop) {
        // --stop sends a different request from a save, so even --keep-recording beside it is
        // refused rather than dropped.
        if (last || seconds || all || keep)
            return UsageError("--stop takes no other option");
        const BufferSaveCall call = CallBufferSaveStop();
        if (!call.ok) {
            PrintError(call.message);
            return kExitFailure;
        }
        PrintLine(call.message);
        return kExitOk;
    }
    // The three ways to give a length exclude each other: none given adds up to 0 and two given to
    // 2, and both are usage errors.
    if ((last ? 1 : 0) + (seconds ? 1 : 0) + (all ? 1 : 0) != 1)
        return UsageError("save needs one of --last MINUTES, --seconds N or --all");
    // Stays 0 for --all. The lower limit of 1 on the typed numbers keeps that 0 from being reached
    // through --last or --seconds.
    std::int64_t asked = 0;
    if (last) {
        // The limit in minutes is rounded down, so the product below cannot exceed
        // kMaxSaveSeconds. For example, --last 5 asks for 300 seconds.
        const auto minutes = WholeNumber(*last, 1, bus::kMaxSaveSeconds / 60);
        if (!minutes)
            return UsageError("--last takes whole minutes from 1 to " +
                              std::to_string(bus::kMaxSaveSeconds / 60) + ", not '" + *last + "'");
        asked = *minutes * 60;
    } else if (seconds) {
        const auto n = WholeNumber(*seconds, 1, bus::kMaxSaveSeconds);
        if (!n)
            return UsageError("--seconds takes a whole number from 1 to " +
                              std::to_string(bus::kMaxSaveSeconds) + ", not '" + *seconds + "'");
        asked = *n;
    }
    const BufferSaveCall call = CallBufferSave(asked, keep);
    if (!call.ok) {
        // With these two errors the message is shown as it is. Any other error is reported as
        // nobody answering on the bus, with the message kept in brackets as the detail.
        if (call.error == bus::kErrorFailed || call.error == bus::kErrorInvalid)
            PrintError(call.message);
        else
            PrintError("no running Korvo or korvoctl listen/run answers on the session bus (" + call.message +
                       ")");
        return kExitFailure;
    }
    PrintLine(call.message);
    // The path goes on a line of its own, after the message.
    PrintLine(call.path);
    return kExitOk;
}

} // namespace korvo::ctl
