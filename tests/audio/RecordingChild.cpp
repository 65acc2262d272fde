// A recording process for the crash tests: records the rig's live tone into
// a file until it is killed. Usage: korvo_recording_child KIND FILE [report],
// where KIND is wav, wma, flac, opus or mp3; with "report" it writes the
// bytes that entered the tee so far to stdout, one line per buffer, so a
// test that stops it knows how much audio the recording was given.
#include "audio/RecordingBranch.h"
#include "tests/audio/RecordingRig.h"
#include "wavwriter/PcmDestFactory.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Counted before the tee hands the buffer on, written with one write(2) so
// that a stopped child leaves whole lines behind.
GstPadProbeReturn ReportBytes(GstPad*, GstPadProbeInfo* info, gpointer total)
{
    auto* bytes = static_cast<guint64*>(total);
    *bytes += gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info));
    const std::string line = std::to_string(*bytes) + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line.data(), line.size());
    return GST_PAD_PROBE_OK;
}

} // namespace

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
        if ((argc == 3 || argc == 4) && std::strcmp(argv[1], k.name) == 0)
            chosen = &k;
    }
    if (!chosen) {
        std::fprintf(stderr, "usage: %s wav|wma|flac|opus|mp3 FILE [report]\n", argv[0]);
        return 2;
    }
    if (!test::LoadWavWriterPlugin())
        return 1;
    RecordingTarget target{chosen->kind, chosen->config, argv[2], false, {{"Title", "Killed"}}};
    test::FeedRig rig(-1, true);
    CRecordingBranch branch(pcmdest::kFactoryName);
    if (Failed(branch.Build(rig.Pipeline(), rig.RequestTeePad(), target)))
        return 1;
    static guint64 total = 0;
    if (argc == 4 && std::strcmp(argv[3], "report") == 0) {
        GstPad* teeSink = gst_element_get_static_pad(rig.Tee(), "sink");
        gst_pad_add_probe(teeSink, GST_PAD_PROBE_TYPE_BUFFER, ReportBytes, &total, nullptr);
        gst_object_unref(teeSink);
    }
    rig.Play();
    for (;;)
        ::pause(); // until the test kills us
}
