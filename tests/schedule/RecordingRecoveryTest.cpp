// The recording a run that died left open: found through the preferences,
// repaired, and filed with the length of the audio on disk - once, and
// never for a recording that ended normally or is already listed.

#include "schedule/RecordingRecovery.h"

#include "schedule/RecordedList.h"
#include "schedule/SchedEvent.h"
#include "settings/Preferences.h"
#include "tests/schedule/FakeScheduleHost.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace korvo {
namespace {

using test::FakeScheduleHost;
using test::NotificationLog;
using test::TempDir;

constexpr std::uint32_t kBytesPerSecond = 44100 * 4; // 16-bit stereo

// Appends the lowest byte first, the order WAV headers use. 176400, which is 0x0002B110, becomes
// 10 B1 02 00 in four bytes.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A WAV file whose header claims `claimedBytes` of data while `actualBytes`
// follow it, as a writer killed between two header updates leaves it.
std::string WavFile(std::uint32_t claimedBytes, std::uint32_t actualBytes)
{
    std::string file = "RIFF";
    // The RIFF size counts what follows its own field: 36 bytes of header and then the data. The
    // complete header is 44 bytes long, with the data size at offset 40, where the tests below
    // read it.
    PutLittleEndian(file, 36 + claimedBytes, 4);
    file += "WAVEfmt ";
    PutLittleEndian(file, 16, 4);
    PutLittleEndian(file, 1, 2); // PCM
    PutLittleEndian(file, 2, 2);
    PutLittleEndian(file, 44100, 4);
    PutLittleEndian(file, kBytesPerSecond, 4);
    // Bytes per frame, two channels of two bytes each, followed by the bits per sample.
    PutLittleEndian(file, 4, 2);
    PutLittleEndian(file, 16, 2);
    file += "data";
    PutLittleEndian(file, claimedBytes, 4);
    file.append(actualBytes, '\0');
    return file;
}

class RecordingRecoveryTest : public ::testing::Test {
protected:
    // The last band and frequency are the station the recovered record is expected to carry, since
    // the audio file does not name one.
    RecordingRecoveryTest()
    {
        preferences.SetDefaults();
        preferences.SetLastBand(kBandAM);
        preferences.SetLastFreq(kBandAM, 1008, 4);
        recordings.Attach(&log);
    }
    // The log is destroyed before the list, being declared after it, so it is detached while both
    // exist.
    ~RecordingRecoveryTest() override { recordings.Detach(&log); }

    // Leaves things as an interrupted run would: the file on disk and its full path, not just its
    // folder, in the RecordDir preference, where the recovery looks. Equal sizes make a recording
    // that ended normally.
    std::string Killed(const std::string& name, std::uint32_t claimed, std::uint32_t actual)
    {
        const std::string path = folder / name;
        test::WriteFile(path, WavFile(claimed, actual));
        preferences.SetRecordDir(path);
        return path;
    }

    TempDir config;
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", config.path()};
    TempDir folder;
    FakeScheduleHost host;
    CPreferences preferences;
    CRecordedList recordings{host};
    NotificationLog log;
};

TEST_F(RecordingRecoveryTest, AKilledRecordingIsRepairedAndFiledWithItsRealLength)
{
    // 3.5 s on disk, the header still at 1.5 s: cut off between updates.
    const std::string path =
        Killed("Jazz_Fri_01_07_18_30_2.wav", kBytesPerSecond * 3 / 2, kBytesPerSecond * 7 / 2);
    const auto recovered = RecoverInterruptedRecording(preferences, recordings, host);
    ASSERT_TRUE(recovered.has_value());
    EXPECT_EQ(recovered->path, path);
    EXPECT_DOUBLE_EQ(recovered->seconds, 3.5);
    const std::string repaired = test::ReadFile(path);
    // 3.5 seconds are 617400 bytes, or 0x00096BB8, stored lowest byte first. The length 4 is given
    // because the last byte is zero and a plain literal would end before it.
    EXPECT_EQ(repaired.substr(40, 4), std::string("\xb8\x6b\x09\x00", 4)); // 3.5 s of data

    ASSERT_EQ(recordings.GetCount(), 1u);
    const CSchedEvent* record = recordings.GetFirstRecord();
    EXPECT_EQ(recovered->record, record);
    EXPECT_EQ(record->location, path);
    // The day, the start time and the number _2 are cut from the file name, which leaves the
    // event's name.
    EXPECT_EQ(record->name, "Jazz");
    EXPECT_EQ(record->duration, 0); // 3.5 s rounds to no whole minute
    EXPECT_EQ(record->band, kBandAM);
    EXPECT_EQ(record->frequency, 1008);
    // The format is the host's own object, compared by address.
    EXPECT_EQ(record->format, &host.wav);
    EXPECT_EQ(log.Codes(), (std::vector<std::uint16_t>{4001}));

    // Told once: the next start finds it listed and whole.
    EXPECT_FALSE(RecoverInterruptedRecording(preferences, recordings, host).has_value());
    // The second call has two reasons to do nothing: the path is in the list, and the header now
    // agrees with the file.
    EXPECT_EQ(recordings.GetCount(), 1u);
}

// The cases share one fixture, so each sets RecordDir anew and the list has to stay empty
// throughout.
TEST_F(RecordingRecoveryTest, NothingToRecover)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"no recording yet", [this] { preferences.SetRecordDir(""); }},
        {"the file is gone", [this] { preferences.SetRecordDir(folder / "gone.wav"); }},
        {"finished normally (header complete)",
         [this] { Killed("done.wav", kBytesPerSecond, kBytesPerSecond); }},
        {"not a recording",
         [this] {
             const std::string path = folder / "notes.wav";
             test::WriteFile(path, "just some text");
             preferences.SetRecordDir(path);
         }},
    };
    for (const Case& c : cases) {
        c.arrange();
        EXPECT_FALSE(RecoverInterruptedRecording(preferences, recordings, host).has_value()) << c.what;
        EXPECT_EQ(recordings.GetCount(), 0u) << c.what;
    }
}

TEST_F(RecordingRecoveryTest, AListedRecordingIsLeftAlone)
{
    // The header claims no data while a second of audio follows, so the file would count as
    // interrupted if it were not listed.
    const std::string path = Killed("InstRecord_Fri_01_07_18_30.wav", 0, kBytesPerSecond);
    auto listed = std::make_unique<CSchedEvent>(1000);
    // The record has to carry the same path as the preference, since that is how the recording is
    // known to be listed.
    listed->locationIndex = 3;
    listed->location = path;
    recordings.Add(std::move(listed));
    EXPECT_FALSE(RecoverInterruptedRecording(preferences, recordings, host).has_value());
    // The size field still reads zero, so the file was not repaired either.
    EXPECT_EQ(test::ReadFile(path).substr(40, 4), std::string(4, '\0')); // not touched
}

// Underscores inside the name stay, as in Late_Show, and a number after the start time goes with
// it. A name without a start part is kept whole, and so is one that would be left empty, as in the
// last case.
TEST(RecordingName, TheEventNameWithoutStartPartAndExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/m/Jazz_Fri_01_07_18_30.wma", "Jazz"},
        {"/m/Jazz_Fri_01_07_18_30_2.wav", "Jazz"},
        {"/m/Late_Show_Sat_12_31_23_59_10.wav", "Late_Show"},
        {"/m/show.wav", "show"},
        {"/m/_Fri_01_07_18_30.wav", "_Fri_01_07_18_30"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(RecordingNameFromPath(path), name) << path;
}

} // namespace
} // namespace korvo
