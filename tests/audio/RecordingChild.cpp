// A recording process for the crash tests: records the rig's live tone into
// a file until it is killed. Usage: korvo_recording_child KIND FILE, where
// KIND is wav, wma, flac, opus or mp3.
#include "audio/RecordingBranch.h"
#include "tests/audio/RecordingRig.h"
#include "wavwriter/PcmDestFactory.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    using namespace korvo;
    struct Kind {
        const char* name;
        int kind;
        WmaConfig config;
    };
    static const Kind kKinds[] = {
        {"wav", kFormatKindWav, {}},
        {"wma", kFormatKindWma, {96000, 44100, 2}},
        {"flac", kFormatKindFlac, {0, 44100, 2}},
        {"opus", kFormatKindOpus, {96000, 48000, 2}},
        {"mp3", kFormatKindMp3, {128000, 44100, 2}},
    };
    const Kind* chosen = nullptr;
    for (const Kind& k : kKinds) {
        if (argc == 3 && std::strcmp(argv[1], k.name) == 0)
            chosen = &k;
    }
    if (!chosen) {
        std::fprintf(stderr, "usage: %s wav|wma|flac|opus|mp3 FILE\n", argv[0]);
        return 2;
    }
    if (!test::LoadWavWriterPlugin())
        return 1;
    RecordingTarget target{chosen->kind, chosen->config, argv[2], false, {{"Title", "Killed"}}};
    test::FeedRig rig(-1, true);
    CRecordingBranch branch(pcmdest::kFactoryName);
    if (Failed(branch.Build(rig.Pipeline(), rig.RequestTeePad(), target)))
        return 1;
    rig.Play();
    for (;;)
        ::pause(); // until the test kills us
}
