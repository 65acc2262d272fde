#pragma once

namespace korvo::ctl {

// Runs one korvoctl command line (argv[0] is the program) and gives its exit
// code. Starts Qt's core application unless one runs already.
int RunKorvoctl(int argc, char** argv);

} // namespace korvo::ctl
