// korvoctl: the Korvo radio from the command line.
#include "app/ProcessSignals.h"
#include "tools/korvoctl/CommandLine.h"

int main(int argc, char** argv)
{
    // A full disk, the file size limit or a closed pipe must stop a
    // recording cleanly, not kill the program in the middle of it.
    korvo::IgnoreWriteFailureSignals();
    return korvo::ctl::RunKorvoctl(argc, argv);
}
