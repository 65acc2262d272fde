// A recording process for the crash tests: records the rig's live tone into
// a file until it is killed. Usage: korvo_recording_child wav|wma FILE
#include "audio/RecordingBranch.h"
#include "tests/audio/RecordingRig.h"
#include "wavwriter/PcmDestFactory.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    using namespace korvo;
    if (argc != 3 || (std::strcmp(argv[1], "wav") != 0 && std::strcmp(argv[1], "wma") != 0)) {
        std::fprintf(stderr, "usage: %s wav|wma FILE\n", argv[0]);
        return 2;
    }
    if (!test::LoadWavWriterPlugin())
        return 1;
    const bool wav = std::strcmp(argv[1], "wav") == 0;
    RecordingTarget target{wav ? kFormatKindWav : kFormatKindWma, {96000, 44100, 2}, argv[2], false, {}};
    test::FeedRig rig(-1, true);
    CRecordingBranch branch(pcmdest::kFactoryName);
    if (Failed(branch.Build(rig.Pipeline(), rig.RequestTeePad(), target)))
        return 1;
    rig.Play();
    for (;;)
        ::pause(); // until the test kills us
}
