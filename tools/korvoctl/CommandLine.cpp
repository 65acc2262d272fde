// korvoctl's command line: the global options, then one command.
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
    };
    return commands;
}

struct CommandLine {
    GlobalOptions options;
    bool help = false;
    std::string command;
    std::vector<std::string> rest;
    std::string error;
};

// The global options up to the command word, then the command's words.
CommandLine Parse(int argc, char** argv)
{
    CommandLine line;
    int i = 1;
    for (; i < argc && line.command.empty(); ++i) {
        const std::string word = argv[i];
        if (word == "-h" || word == "--help")
            line.help = true;
        else if (word == "--simulated" || word == "--simulated=plugged")
            line.options.simulated = true;
        else if (word == "--simulated=unplugged")
            line.options.simulated = line.options.simulatedUnplugged = true;
        else if (word == "--no-sound")
            line.options.soundOff = true;
        else if (word.rfind("-", 0) == 0)
            line.error = "unknown option " + word;
        else
            line.command = word;
        if (!line.error.empty())
            return line;
    }
    line.rest.assign(argv + i, argv + argc);
    for (const auto& word : line.rest)
        line.help = line.help || word == "--help" || word == "-h";
    return line;
}

} // namespace

int RunKorvoctl(int argc, char** argv)
{
    const CommandLine line = Parse(argc, argv);
    if (line.help) {
        std::fputs(UsageText().c_str(), stdout);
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
    if (!QCoreApplication::instance())
        app.emplace(argc, argv);
    Context context(line.options);
    ArgReader args(line.rest);
    return found->second(context, args);
}

} // namespace korvo::ctl
