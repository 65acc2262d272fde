// korvoctl's command line: the global options anywhere, then one command.
#include "tools/korvoctl/CommandLine.h"

#include "tools/korvoctl/Commands.h"
#include "tools/korvoctl/ExitCodes.h"
#include "tools/korvoctl/Usage.h"

#include <QCoreApplication>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvo::ctl {
namespace {

using Command = int (*)(Context&, ArgReader&);

const std::map<std::string, Command>& Commands()
{
    static const std::map<std::string, Command> commands{
        {"status", RunStatus},
        {"tune", RunTune},
        {"seek", RunSeek},
        {"listen", RunListen},
        {"record", RunRecord},
        {"broadcast", RunBroadcast},
        {"schedule", RunScheduleCommand},
        {"recordings", RunRecordingsCommand},
        {"formats", RunFormats},
        {"run", RunRun},
        {"eq", RunEqualizerCommand},
        {"save", RunSave},
    };
    return commands;
}

// Takes `word` into `line` when it is a global option; false otherwise.
bool TakeGlobalOption(const std::string& word, CommandLine& line)
{
    // Options are compared as whole words, so joined short ones such as "-hV" are not taken here.
    if (word == "-h" || word == "--help")
        line.help = true;
    else if (word == "-V" || word == "--version")
        line.version = true;
    else if (word == "--simulated" || word == "--simulated=plugged")
        line.options.simulated = true;
    else if (word == "--simulated=unplugged")
        line.options.simulated = line.options.simulatedUnplugged = true;
    else if (word == "--no-sound")
        line.options.soundOff = true;
    else
        return false;
    return true;
}

bool LooksLikeOption(const std::string& word)
{
    // A lone "-" does not count as an option and can therefore stand as the command word.
    return word.size() > 1 && word[0] == '-';
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& words)
{
    // With the words --no-sound save x -- -h, the first goes into options, "save" becomes the
    // command, and x, -- and -h land in rest. The -h after the "--" does not ask for help.
    CommandLine line;
    bool optionsEnded = false;
    for (const std::string& word : words) {
        if (optionsEnded) {
            line.rest.push_back(word);
            continue;
        }
        // The "--" itself is passed on, so the command also sees where its options end. Before a
        // command word it has no such meaning and ends up as an unknown option.
        if (word == "--" && !line.command.empty()) {
            optionsEnded = true;
            line.rest.push_back(word);
            continue;
        }
        if (TakeGlobalOption(word, line))
            continue;
        // Only the first unknown option is kept as the error; later ones are dropped. Reading goes
        // on after a mistake, so a --help further along is still found.
        if (!line.command.empty())
            line.rest.push_back(word); // the command judges its own options
        else if (LooksLikeOption(word) && line.error.empty())
            line.error = "unknown option " + word;
        else if (!LooksLikeOption(word))
            line.command = word;
    }
    return line;
}

std::string VersionText()
{
    return std::string("korvoctl ") + KORVO_VERSION;
}

int RunKorvoctl(int argc, char** argv)
{
    // The order of the checks below decides what wins: help, then version, then a mistake in the
    // words, then a missing or unknown command.
    const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.help) {
        std::fputs(UsageText().c_str(), stdout);
        return kExitOk;
    }
    if (line.version) {
        std::puts(VersionText().c_str());
        return kExitOk;
    }
    if (!line.error.empty())
        return UsageError(line.error);
    if (line.command.empty())
        return UsageError("no command given");
    const auto found = Commands().find(line.command);
    if (found == Commands().end())
        return UsageError("unknown command '" + line.command + "'");

    // Qt starts only for a command that runs (a test may have started it).
    std::optional<QCoreApplication> app;
    // `app` is declared before `context` so that it is destroyed after it: the radio session and
    // event loop go while the Qt application still exists.
    if (!QCoreApplication::instance())
        app.emplace(argc, argv);
    Context context(line.options);
    ArgReader args(line.rest);
    return found->second(context, args);
}

} // namespace korvo::ctl
