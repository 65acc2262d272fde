#pragma once

#include "tools/korvoctl/Options.h"

#include <string>
#include <vector>

namespace korvo::ctl {

// The whole command line split into the global options, the command word
// and the command's own words. The global options may stand anywhere
// before a "--"; everything else after the command word is the command's.
struct CommandLine {
    GlobalOptions options;
    bool help = false;
    bool version = false;
    std::string command;
    std::vector<std::string> rest;
    std::string error; // the first mistake, naming the word as it was typed
};

CommandLine ParseCommandLine(const std::vector<std::string>& words);

// "korvoctl 0.1": the program's version.
std::string VersionText();

// Runs one korvoctl command line (argv[0] is the program) and gives its exit
// code. Starts Qt's core application unless one runs already.
int RunKorvoctl(int argc, char** argv);

} // namespace korvo::ctl
