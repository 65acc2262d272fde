/*
 * Supplies the test doubles the schedule tests run on, so that no radio or audio engine is needed.
 * The fake host keeps its state in public fields, which a test can fill beforehand and read
 * afterwards, and writes calls such as tuning and recording as text into one log, where their
 * order can be looked up. Notifications are gathered by an observer that a test attaches to a list
 * and detaches again while both still exist. The time zone guard has to be in force before a local
 * time is computed, because the conversion depends on the TZ variable.
 */
#pragma once

#include "audio/CodecFormat.h"
#include "notify/Notification.h"
#include "notify/Observer.h"
#include "schedule/ScheduleHost.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvo::test {

// Stands in for the radio controller: keeps the radio and audio state the
// scheduler changes and logs every call in order.
class FakeScheduleHost : public IScheduleHost {
public:
    // Links the two formats into the chain that FindFormat walks, wav first. The WMA text starts
    // with a space and lookups compare whole strings, so an expected text must carry that space
    // too.
    FakeScheduleHost()
    {
        wav.description = "WAV Format";
        wav.kind = kFormatKindWav;
        wma.description = " 96 kbps, 44 kHz, stereo CBR";
        wma.kind = kFormatKindWma;
        wav.next = &wma;
    }

    bool IsConnected() override { return connected; }
    HResult Open() override
    {
        log.push_back("Open");
        connected = true;
        return S_OK;
    }
    void SetBand(Band b) override
    {
        log.push_back("SetBand " + std::to_string(b));
        band = b;
    }
    void SetFrequency(int kHz) override
    {
        log.push_back("SetFrequency " + std::to_string(kHz));
        frequency = kHz;
    }
    // SetBand and SetFrequency alone leave `tuned` at the old station; it changes here, so a test
    // can tell a station that was chosen from one that was tuned in.
    HResult Tune() override
    {
        log.push_back("Tune");
        tuned = {band, frequency};
        return S_OK;
    }
    void SaveRadioState() override
    {
        log.push_back("SaveRadioState");
        saved = Saved{band, frequency, muted, recordFromTimeShift};
    }
    // Sets `tuned` directly, without SetFrequency or Tune entries in the log. There is one slot: a
    // second save replaces the first, and a restore without a save brings FM at frequency 0.
    void RestoreRadioState() override
    {
        log.push_back("RestoreRadioState");
        band = saved.band;
        frequency = saved.frequency;
        tuned = {band, frequency};
        muted = saved.muted;
        if (recordFromTimeShift != saved.recordFromTimeShift)
            recordFromTimeShift = saved.recordFromTimeShift;
    }
    // 98700 on FM gives " (98700 FM)", leading space included. Bands other than FM read AM here,
    // SW too.
    std::string FormatStationLabel(int kHz, Band b) override
    {
        return " (" + std::to_string(kHz) + " " + (b == kBandFM ? "FM" : "AM") + ")";
    }

    Band GetBand() override { return band; }
    int GetFrequency() override { return frequency; }
    int GetCurrentPreset() override { return presetIndex; }

    bool GetRecordFromTimeShift() const override { return recordFromTimeShift; }
    HResult SetRecordFromTimeShift(bool on) override
    {
        log.push_back(std::string("SetRecordFromTimeShift ") + (on ? "1" : "0"));
        recordFromTimeShift = on;
        return S_OK;
    }
    void SetMute(bool on) override
    {
        log.push_back(std::string("SetMute ") + (on ? "1" : "0"));
        muted = on;
    }
    // Attributes go to the map and not to the log: a test can read the last value of a name, but
    // not when it was set.
    void SetAttribute(const std::string& name, const std::string& value) override
    {
        attributes[name] = value;
    }
    // Logs before looking at the result, so a refused start shows in the log too. The bars make a
    // leading space in the format text visible, and the last digit is the broadcast flag, as in
    // "StartRecording /m/a.wav |WAV Format| 1".
    HResult StartRecording(const std::string& path, const CodecFormat* format, bool broadcast) override
    {
        log.push_back("StartRecording " + path + " |" + (format ? format->description : "none") + "| " +
                      (broadcast ? "1" : "0"));
        // A negative result is a failure: `recording` stays as it was and no file appears. With
        // createFiles set, the four bytes written keep the file from being empty when the
        // recording stops.
        if (startResult >= 0) {
            recording = true;
            if (createFiles)
                WriteFile(path, "RIFF");
        }
        return startResult;
    }
    HResult StartBroadcast(const CodecFormat* format) override
    {
        log.push_back("StartBroadcast |" + (format ? format->description : "none") + "|");
        return startResult;
    }
    HResult EndRecording(bool alsoEndPlayback) override
    {
        log.push_back(std::string("EndRecording ") + (alsoEndPlayback ? "1" : "0"));
        recording = false;
        return S_OK;
    }

    bool IsPlaybackOpen() const override { return playbackOpen; }
    HResult EndPlayback() override
    {
        log.push_back("EndPlayback");
        playbackOpen = false;
        return S_OK;
    }
    void SetPositionPercent(double percent) override
    {
        log.push_back("SetPositionPercent " + std::to_string(percent));
    }

    // Compares exactly, letter case included: "wav format" finds nothing and gives null.
    const CodecFormat* FindFormat(const std::string& description) override
    {
        for (const CodecFormat* f = &wav; f; f = f->next) {
            if (f->description == description)
                return f;
        }
        return nullptr;
    }
    const CodecFormat* GetDefaultFormat() override { return &wma; }

    // Location 3 answers with a whole file path, the others with a folder. Numbers outside 0 to 3
    // give an empty string.
    std::string ResolveRecordLocation(int location) override
    {
        switch (location) {
        case 0:
            return musicFolder;
        case 1:
            return desktopFolder;
        case 2:
            return documentsFolder;
        case 3:
            return chosenFile;
        default:
            return {};
        }
    }
    std::string DefaultExtension(int kind) const override
    {
        return kind == kFormatKindWav ? "wav" : kind == kFormatKindWma ? "wma" : "";
    }

    // Whether `entry` was logged, and where.
    bool Logged(const std::string& entry) const { return Position(entry) >= 0; }
    // Finds the first equal entry, so a call logged twice reports its earlier place. Arguments are
    // part of the entry, and -1 means not logged.
    int Position(const std::string& entry) const
    {
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (log[i] == entry)
                return static_cast<int>(i);
        }
        return -1;
    }

    struct Saved {
        Band band = kBandFM;
        int frequency = 0;
        bool muted = false;
        bool recordFromTimeShift = false;
    };

    CodecFormat wav;
    CodecFormat wma;
    bool connected = true;
    Band band = kBandFM;
    int frequency = 98700;
    int presetIndex = -1;
    bool playbackOpen = false;
    std::pair<Band, int> tuned{kBandFM, 98700};
    bool muted = false;
    bool recordFromTimeShift = false;
    bool recording = false;
    bool createFiles = false;
    HResult startResult = S_OK;
    Saved saved;
    std::map<std::string, std::string> attributes;
    std::string musicFolder, desktopFolder, documentsFolder;
    std::string chosenFile; // what the save dialog of location 3 answers; empty: cancelled
    std::vector<std::string> log;
};

// Keeps (code, value) of every notification it hears.
class NotificationLog : public CObserver {
public:
    void Update(CNotification* n) override
    {
        // A notification without a value is kept as -1. Its code and its name stand at the same
        // index in `seen` and `names`.
        const auto* v = dynamic_cast<CValueNotification*>(n);
        seen.emplace_back(n->code, v ? v->value : -1);
        names.push_back(n->name);
    }
    std::vector<std::uint16_t> Codes() const
    {
        std::vector<std::uint16_t> codes;
        for (const auto& s : seen)
            codes.push_back(s.first);
        return codes;
    }
    std::vector<std::pair<std::uint16_t, std::int32_t>> seen;
    std::vector<std::string> names;
};

// Runs a test in a given time zone and restores the previous one after.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const std::string& tz) : env_(std::in_place, "TZ", tz) { ::tzset(); }
    ~ScopedTimeZone()
    {
        // The variable must be back before tzset reads it. As a plain member the ScopedEnv would
        // be destroyed after this body, and tzset would take up the test's zone again; the
        // optional lets it end earlier.
        env_.reset();
        ::tzset();
    }

private:
    std::optional<ScopedEnv> env_;
};

// Seconds since 1970 of a local date and time (month 1-12).
inline std::int64_t LocalTime(int year, int month, int day, int hour, int minute, int second = 0)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative flag makes mktime work out from the zone whether summer time applies, so noon on
    // 1 July in Berlin is taken as UTC+2 and noon in January as UTC+1.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

} // namespace korvo::test
