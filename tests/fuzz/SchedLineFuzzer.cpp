// Feeds any text to the reader of a SchedEvent/RecordedEvent value, as the
// store hands it over (one line: no line feed), and runs what loading does
// with an event it read: its next repeat, its description and its line.
// Besides the sanitizers' checks: the line an event writes reads back as the
// same event, and a repeat always lies after the reference time.
#include "audio/CodecFormat.h"
#include "schedule/SchedEvent.h"
#include "schedule/ScheduleHost.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace korvo;

// Just enough of the controller for reading and writing lines.
class LineHost : public IScheduleHost {
public:
    LineHost()
    {
        wav_.description = "WAV Format";
        wma_.description = " 96 kbps, 44 kHz, stereo CBR";
        wma_.kind = kFormatKindWma;
        wav_.next = &wma_;
    }

    bool IsConnected() override { return false; }
    HResult Open() override { return E_FAIL; }
    void SetBand(Band) override {}
    void SetFrequency(int) override {}
    HResult Tune() override { return S_OK; }
    void SaveRadioState() override {}
    void RestoreRadioState() override {}
    std::string FormatStationLabel(int kHz, Band band) override
    {
        return std::to_string(kHz) + " " + GetBandName(band);
    }
    Band GetBand() override { return kBandFM; }
    int GetFrequency() override { return 90500; }
    int GetCurrentPreset() override { return -1; }
    bool IsPlaybackOpen() const override { return false; }
    HResult EndPlayback() override { return S_OK; }
    void SetPositionPercent(double) override {}
    bool GetRecordFromTimeShift() const override { return false; }
    HResult SetRecordFromTimeShift(bool) override { return S_OK; }
    void SetMute(bool) override {}
    void SetAttribute(const std::string&, const std::string&) override {}
    HResult StartRecording(const std::string&, const CodecFormat*, bool) override { return E_FAIL; }
    HResult StartBroadcast(const CodecFormat*) override { return E_FAIL; }
    HResult EndRecording(bool) override { return S_OK; }
    const CodecFormat* FindFormat(const std::string& description) override
    {
        for (const CodecFormat* f = &wav_; f; f = f->next) {
            if (f->description == description)
                return f;
        }
        return nullptr;
    }
    const CodecFormat* GetDefaultFormat() override { return &wma_; }
    std::string ResolveRecordLocation(int) override { return {}; }
    std::string DefaultExtension(int kind) const override { return kind == kFormatKindWav ? "wav" : "wma"; }

private:
    CodecFormat wav_;
    CodecFormat wma_;
};

// A text as the line writes it: double quotes become single ones.
std::string Written(std::string text)
{
    for (char& c : text) {
        if (c == '"')
            c = '\'';
    }
    return text;
}

bool SameEvent(const CSchedEvent& a, const CSchedEvent& b)
{
    return Written(a.name) == b.name && a.start == b.start && a.reserved == b.reserved &&
           a.duration == b.duration && a.presetIndex == b.presetIndex && a.recurrence == b.recurrence &&
           a.band == b.band && a.frequency == b.frequency && a.mute == b.mute && a.record == b.record &&
           a.format == b.format && a.broadcast == b.broadcast && a.locationIndex == b.locationIndex &&
           Written(a.location) == b.location;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    if (value.find('\n') != std::string_view::npos)
        return 0;
    static LineHost host;
    CSchedEvent event(0);
    if (!event.ParseLine(std::string(value), host))
        return 0;

    constexpr std::int64_t kNow = 1765800000; // December 2025
    const std::int64_t next = event.NextOccurrence(kNow);
    if (event.Repeats() ? next <= kNow || next <= event.start : next != kNow)
        std::abort();
    volatile std::size_t sink = event.Describe(host).size();
    (void)sink;

    const std::string line = event.FormatLine(host);
    CSchedEvent again(0);
    if (!again.ParseLine(line, host) || !SameEvent(event, again))
        std::abort();
    return 0;
}
