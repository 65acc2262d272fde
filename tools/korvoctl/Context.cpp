/*
 * Holds what the commands share: the radio session made on first use, the usage errors, the lookup
 * of format names and the reading of durations. Mistakes in a command's words collect on its
 * ArgReader, and FinishArguments turns them into a message and an exit code before the command
 * acts.
 */
#include "tools/korvoctl/Context.h"

#include "app/FormatNames.h"
#include "app/RadioController.h"
#include "tools/korvoctl/ExitCodes.h"
#include "tools/korvoctl/FormatMatch.h"
#include "tools/korvoctl/Output.h"
#include "tools/korvoctl/Values.h"

#include <cstdio>

namespace korvo::ctl {

Context::Context(GlobalOptions options) : options_(options), loop_(clock_) {}

Context::~Context() = default;

RadioSession& Context::Radio()
{
    // Later calls return the same session, so the reset notice is printed at most once per
    // Context.
    if (!radio_) {
        radio_ = std::make_unique<RadioSession>(options_);
        // The settings were read for the controller; what had to be reset
        // is told once (the repaired file has nothing more to tell).
        if (const std::string notice = radio_->Controller().GetPreferences()->GetResetNotice();
            !notice.empty())
            PrintError("warning: " + notice);
    }
    return *radio_;
}

int UsageError(const std::string& message)
{
    PrintError(message);
    std::fprintf(stderr, "Try 'korvoctl --help'.\n");
    return kExitUsage;
}

int FinishArguments(ArgReader& args)
{
    std::string error;
    return args.Finish(error) ? kExitOk : UsageError(error);
}

const CodecFormat* FindFormatByName(CRadioController& controller, const std::string& name)
{
    const CPreferences& preferences = *controller.GetPreferences();
    // The full name is tried first, so it wins even where it is also the start of another
    // mnemonic.
    if (const CodecFormat* exact = korvo::FindFormatByName(controller, preferences, name))
        return exact;
    const std::vector<RecordFormat> offered = OfferedFormats(preferences);
    const auto mnemonic = MatchFormatMnemonic(offered, name);
    if (!mnemonic)
        return nullptr;
    for (const RecordFormat& f : offered) {
        if (f.mnemonic == *mnemonic)
            return controller.FindFormat(f.description);
    }
    return nullptr;
}

std::string FormatName(CRadioController& controller, const CodecFormat* format)
{
    return Tidy(korvo::FormatName(*controller.GetPreferences(), format));
}

// None means either that no option was given or that one was bad; only the error left on `args`
// tells them apart, so FinishArguments has to follow.
std::optional<std::int64_t> TakeDuration(ArgReader& args)
{
    std::optional<std::int64_t> ms;
    const std::pair<const char*, std::int64_t> units[] = {{"--minutes", 60000}, {"--seconds", 1000}};
    for (const auto& [name, factor] : units) {
        const auto text = args.TakeOption(name);
        if (!text)
            continue;
        const auto count = ParseCount(*text);
        if (!count || *count == 0 || *count > 10000000) {
            args.Fail(std::string(name) + " needs a whole number above 0");
            return std::nullopt;
        }
        // The two options add up: --minutes 1 --seconds 30 gives 60000 + 30000 = 90000.
        ms = ms.value_or(0) + *count * factor;
    }
    return ms;
}

} // namespace korvo::ctl
