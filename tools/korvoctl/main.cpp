// korvoctl: the Korvo radio from the command line.
#include "tools/korvoctl/CommandLine.h"

int main(int argc, char** argv)
{
    return korvo::ctl::RunKorvoctl(argc, argv);
}
