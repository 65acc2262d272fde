// korvoctl: the Korvo radio from the command line.
#include "app/ProcessSignals.h"
#include "tools/korvoctl/CommandLine.h"
#include "wake/ScheduleWake.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    // A full disk, the file size limit or a closed pipe must stop a
    // recording cleanly, not kill the program in the middle of it.
    korvo::IgnoreWriteFailureSignals();
    // Each change of the schedule re-arms the machine's wake-up for the next
    // event; said once when the machine cannot be woken.
    korvo::wake::EnableSystemWake(
        [](const std::string& text) { std::fprintf(stderr, "korvoctl: %s\n", text.c_str()); });
    return korvo::ctl::RunKorvoctl(argc, argv);
}
