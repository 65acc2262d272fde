#pragma once

#include "tools/korvoctl/ArgReader.h"
#include "tools/korvoctl/Context.h"

namespace korvo::ctl {

// One function per command; each reads its part of the command line and
// returns the exit status (ExitCodes.h).
int RunStatus(Context& context, ArgReader& args);
int RunTune(Context& context, ArgReader& args);
int RunSeek(Context& context, ArgReader& args);
int RunListen(Context& context, ArgReader& args);
int RunRecord(Context& context, ArgReader& args);
int RunBroadcast(Context& context, ArgReader& args);
int RunScheduleCommand(Context& context, ArgReader& args);
int RunRecordingsCommand(Context& context, ArgReader& args);
int RunFormats(Context& context, ArgReader& args);
int RunRun(Context& context, ArgReader& args);
int RunEqualizerCommand(Context& context, ArgReader& args);
int RunSave(Context& context, ArgReader& args);

} // namespace korvo::ctl
