// korvoctl: the Korvo radio from the command line.
#include "app/ProcessSignals.h"
#include "tools/korvoctl/CommandLine.h"
#include "tools/korvoctl/Commands.h"
#include "tools/korvoctl/ExitCodes.h"
#include "tools/korvoctl/Usage.h"

#include <QCoreApplication>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace korvo::ctl;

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

} // namespace

int main(int argc, char** argv)
{
    // A full disk, the file size limit or a closed pipe must stop a
    // recording cleanly, not kill the program in the middle of it.
    korvo::IgnoreWriteFailureSignals();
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

    QCoreApplication app(argc, argv);
    Context context(line.options);
    ArgReader args(line.rest);
    return found->second(context, args);
}
