/*
 * Drives a radio controller through its public calls and checks the effect in up to four places:
 * its getters, the commands that reached the receiver, the preferences file on disk, and the codes
 * collected by the recorder. Tests that compare exact lists attach the recorder after their setup,
 * so the list holds just what the action under test announced, and detach it at the end. A restart
 * is played by Close, MakeController and OpenEx in that order, so what the new controller knows
 * has to come from storage. The last tests need no open radio: they check size arithmetic and the
 * texts built from stored presets.
 */
#include "audio/CodecFormat.h"
#include "audio/EngineErrors.h"
#include "device/CommandReports.h"
#include "tests/app/ControllerFixture.h"
#include "tests/support/LockHolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace korvo::test {
namespace {

using Codes = std::vector<std::uint16_t>;

// The codes heard, leaving out 2001: the engine re-applies the stored volume
// through the controller at every start and stop, which announces it again.
Codes WithoutVolume(const Recorder& recorder)
{
    // The codes kept stay in the order heard, repeats included, so callers can compare the result
    // with an exact sequence.
    Codes codes;
    for (auto code : recorder.Codes())
        if (code != NotifyCode::VolumeChanged)
            codes.push_back(code);
    return codes;
}

class RadioControllerTest : public ControllerFixture {};

// With nothing tuned before, opening has to pick a station by itself, carry it to the receiver and
// write it down, all without a SetFrequency call.
TEST_F(RadioControllerTest, FirstStartTunesFmToTheDefaultAndStoresIt)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    EXPECT_EQ(controller->GetBand(), kBandFM);
    EXPECT_EQ(controller->GetFrequency(), 90500);
    EXPECT_EQ(receiver->frequencyKHz(), 90500); // the tune command reached the receiver
    EXPECT_TRUE(receiver->fm());
    EXPECT_EQ(receiver->lightLevel(), 127);
    // The stored pair is the frequency in kHz and the preset slot it was tuned by; -1 means it was
    // not tuned through a preset.
    EXPECT_NE(ReadFile(PreferencesPath()).find("LastFMFreq: (90500, -1)"), std::string::npos);
    EXPECT_TRUE(controller->IsMainGraphRunning());
    EXPECT_TRUE(Hear(0.2));
}

TEST_F(RadioControllerTest, EachBandKeepsItsLastFrequency)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    controller->SetFrequency(101100);
    controller->SetBand(kBandAM);
    // AM has not been tuned yet, so it starts on its own default and not on anything derived from
    // FM's 101100.
    EXPECT_EQ(controller->GetFrequency(), 580);
    controller->SetFrequency(1000);
    controller->SetBand(kBandFM);
    EXPECT_EQ(controller->GetFrequency(), 101100);
    controller->SetBand(kBandAM);
    EXPECT_EQ(controller->GetFrequency(), 1000);

    // A new start comes back on the last band at its frequency.
    controller->Close();
    // The new controller is made while the old object still exists, because the right side is
    // evaluated before the assignment; that is why the old one is closed first.
    controller = MakeController();
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    EXPECT_EQ(controller->GetBand(), kBandAM);
    EXPECT_EQ(controller->GetFrequency(), 1000);
}

TEST_F(RadioControllerTest, EachBandFamilyHearsAndKeepsItsOwnEqualizer)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    EqualizerSettings music = WithEqualizerPreset({}, EqualizerPreset::Music);
    music.on = true;
    EqualizerSettings speech = WithEqualizerPreset({}, EqualizerPreset::SpeechAm);
    speech.on = true;
    controller->SetEqualizer(kBandFM, music);
    EXPECT_EQ(controller->AppliedEqualizer(), music) << "FM is tuned: heard at once";
    // Settings for a band that is not tuned are written to the file at once, but must not replace
    // what is being heard. The equalizer applied therefore stays on music until SetBand moves to
    // AM.
    controller->SetEqualizer(kBandAM, speech);
    EXPECT_EQ(controller->AppliedEqualizer(), music) << "AM's settings wait for AM";
    EXPECT_NE(ReadFile(PreferencesPath()).find("EqualizerAM: (1, Speech/AM,"), std::string::npos);

    controller->SetBand(kBandAM);
    EXPECT_EQ(controller->AppliedEqualizer(), speech);
    controller->SetBand(kBandFM);
    EXPECT_EQ(controller->AppliedEqualizer(), music);
    controller->SetBand(kBandAM);

    // A new start on AM builds the listening branch with AM's settings.
    controller->Close();
    controller = MakeController();
    // Before OpenEx the stored settings are not applied yet, so a default-constructed value shows.
    // This proves that the speech settings seen after opening were put there by the opening
    // itself.
    EXPECT_EQ(controller->AppliedEqualizer(), EqualizerSettings{});
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    EXPECT_EQ(controller->AppliedEqualizer(), speech);
    // Nothing was ever set for SW by name. It answers with the settings given for AM, because the
    // two share one family.
    EXPECT_EQ(controller->GetEqualizer(kBandSW), speech);
    EXPECT_TRUE(Hear(0.2));
}

TEST_F(RadioControllerTest, TunePresetAcrossBandsSkipsTheBandsLastFrequency)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    // No band is passed: the preset is stored while FM is tuned, and tuning it later from AM
    // brings FM back.
    controller->SetPreset(2, 94300, "Talk");
    controller->SetBand(kBandAM);
    controller->Attach(&recorder);
    controller->TunePreset(2);
    // The full list matters here. If the band change first went to FM's last frequency, a
    // FrequencyChanged with 90500 would stand between BandChanged and the 94300 entry, and the
    // receiver would be tuned twice.
    EXPECT_EQ(recorder.heard, (std::vector<Recorder::Heard>{
                                  {NotifyCode::BandChanged, kBandFM},
                                  {NotifyCode::FrequencyChanged, 94300},
                                  {NotifyCode::PresetTuned, 2},
                              }));
    EXPECT_EQ(receiver->frequencyKHz(), 94300);
    EXPECT_EQ(controller->GetCurrentPreset(), 2);
    const std::string prefs = ReadFile(PreferencesPath());
    EXPECT_NE(prefs.find("LastBand: FM"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("LastFMFreq: (94300, 2)"), std::string::npos) << prefs;
    controller->Detach(&recorder);
}

TEST_F(RadioControllerTest, TuningAnEmptyOrNegativePresetDoesNothing)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    controller->Attach(&recorder);
    // None of these three numbers has a preset behind it, so each call must return without a code
    // and without touching the current preset.
    controller->TunePreset(-1);
    controller->TunePreset(5);
    controller->TunePreset(16);
    EXPECT_TRUE(recorder.heard.empty());
    EXPECT_EQ(controller->GetCurrentPreset(), -1);
    EXPECT_EQ(controller->GetPresetFrequency(5), -1);
    EXPECT_EQ(controller->GetPresetName(-1), "");
    // An unused slot still answers FM, so the band alone does not tell whether a slot is filled;
    // the frequency of -1 does.
    EXPECT_EQ(controller->GetPresetBand(5), kBandFM);
    controller->Detach(&recorder);
}

TEST_F(RadioControllerTest, ThePresetTunedLastIsRestoredAtTheNextStart)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    controller->SetPreset(3, 101100, "Pop");
    // Tuning through the slot stores 3 beside the frequency. Setting 101100 directly would give
    // the same station after a restart, but no current preset.
    controller->TunePreset(3);
    controller->Close();
    controller = MakeController();
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    EXPECT_EQ(controller->GetFrequency(), 101100);
    EXPECT_EQ(controller->GetCurrentPreset(), 3);
}

TEST_F(RadioControllerTest, UnwritableRecordingPathNotifiesStartThenStopAndListeningResumes)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    const CodecFormat* wav = controller->FindFormat("WAV Format");
    ASSERT_NE(wav, nullptr);
    controller->Attach(&recorder);
    // The parent folders do not exist, so the file cannot be opened. That shows only after
    // RecordingStarting was announced, so RecordingStopped has to follow, or listeners would go on
    // waiting for a recording that never began.
    const HResult hr = controller->StartRecording(home / "no/such/folder/take.wav", wav, false);
    EXPECT_LT(hr, 0);
    EXPECT_EQ(WithoutVolume(recorder), (Codes{NotifyCode::RecordingStarting, NotifyCode::RecordingStopped}));
    EXPECT_FALSE(controller->IsRecording());
    EXPECT_TRUE(controller->IsMainGraphRunning());
    EXPECT_TRUE(Hear(0.2));
    controller->Detach(&recorder);
}

TEST_F(RadioControllerTest, RecordingStartsAndEndsWithItsNotifications)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    controller->Attach(&recorder);
    const std::string path = home / "take.wav";
    ASSERT_EQ(controller->StartRecording(path, controller->FindFormat("WAV Format"), false), S_OK);
    EXPECT_TRUE(controller->IsRecording());
    EXPECT_TRUE(Hear(0.3));
    EXPECT_EQ(controller->EndRecording(false), S_OK);
    EXPECT_EQ(WithoutVolume(recorder), (Codes{NotifyCode::RecordingStarting, NotifyCode::RecordingStarted,
                                              NotifyCode::RecordingStopped}));
    // Despite its key, RecordDir holds the whole path of the file, not just its folder.
    EXPECT_NE(ReadFile(PreferencesPath()).find("RecordDir: " + path), std::string::npos);
    EXPECT_GT(ReadFile(path).size(), 46u);
    controller->Detach(&recorder);
}

// Nothing is announced, stored or written for a broadcast that cannot be:
// the caller gets the reason to show, and listening goes on.
TEST_F(RadioControllerTest, AWavBroadcastIsRefusedWithItsReasonBeforeAnythingStarts)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    controller->Attach(&recorder);
    const std::string path = home / "broadcast.wav";
    const HResult hr = controller->StartRecording(path, controller->FindFormat("WAV Format"), true);
    // The refusal comes before RecordingStarting, unlike the unwritable path above, which is
    // announced and then taken back. StartBroadcast gives the same code for the same format.
    EXPECT_EQ(E_BROADCAST_NEEDS_WMA, hr);
    EXPECT_NE(nullptr, DescribeEngineError(hr));
    EXPECT_EQ(E_BROADCAST_NEEDS_WMA, controller->StartBroadcast(controller->FindFormat("WAV Format")));
    EXPECT_TRUE(WithoutVolume(recorder).empty());
    EXPECT_FALSE(controller->IsRecording());
    EXPECT_FALSE(std::filesystem::exists(path));
    // Here npos is the wanted result: a refused path must not become the remembered one.
    EXPECT_EQ(ReadFile(PreferencesPath()).find("RecordDir: " + path), std::string::npos);
    EXPECT_TRUE(Hear(0.2));
    controller->Detach(&recorder);
}

TEST_F(RadioControllerTest, ARecordingEndedByAFullDiskIsAnnouncedAsStopped)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    // On Linux /dev/full can be opened, but every write to it fails with "no space left". The
    // start therefore succeeds and the error arrives later, while audio is being written.
    ASSERT_EQ(controller->StartRecording("/dev/full", controller->FindFormat("WAV Format"), false), S_OK);
    controller->Attach(&recorder);
    // The number of rounds is bounded, so a recording that never notices the error fails the next
    // check instead of hanging the test.
    for (int i = 0; i < 50 && controller->IsRecording(); ++i)
        Hear(0.1);
    EXPECT_FALSE(controller->IsRecording());
    EXPECT_EQ(WithoutVolume(recorder), (Codes{NotifyCode::RecordingStopped}));
    EXPECT_TRUE(Hear(0.2)); // listening goes on
    controller->Detach(&recorder);
}

TEST_F(RadioControllerTest, OpenExTwiceDoesNotApplyThePreferencesAgain)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    controller->SetFrequency(101100);
    // This makes the stored frequency differ from the tuned one. If the second OpenEx applied the
    // preferences again, the radio would jump to 88100 and announce it.
    controller->GetPreferences()->SetLastFreq(kBandFM, 88100, -1); // in memory only
    controller->Attach(&recorder);
    EXPECT_EQ(controller->OpenEx(true), S_OK);
    EXPECT_TRUE(recorder.heard.empty());
    EXPECT_EQ(controller->GetFrequency(), 101100);
    controller->Detach(&recorder);
}

// The receiver never tunes anything but the stored station while opening,
// so no noise of another frequency is captured before it.
TEST_F(RadioControllerTest, OpenExTunesOnlyTheStoredStation)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    controller->SetFrequency(101100);
    controller->Tune();
    controller->Close();
    ui->drain();

    // Reports up to this index belong to the first session; the loop starts after them, so its
    // tune commands are those of the second start.
    const std::size_t before = receiver->writtenReports().size();
    controller = MakeController();
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    const auto reports = receiver->writtenReports();
    int tunes = 0;
    for (std::size_t i = before; i < reports.size(); ++i) {
        const auto& report = reports[i];
        // The size is tested first because bytes 1, 3 and 4 are read below. The seek bit is masked
        // out, so a tune command counts whether or not it is set.
        if (report.size() < 5 || (report[1] & ~kTuneSeekBit) != kCmdTune)
            continue;
        ++tunes;
        // The tuning word is sent high byte first: bytes 0x12 and 0x34 give 0x1234.
        const int word = report[3] << 8 | report[4];
        EXPECT_EQ(DecodeTuningWord(kBandFM, static_cast<std::uint16_t>(word), controller->GetFineTune()),
                  101100)
            << "tune command " << tunes;
    }
    // Without this check the loop would also pass if no tune command had been sent at all.
    EXPECT_GT(tunes, 0);
    EXPECT_EQ(receiver->frequencyKHz(), 101100);
}

TEST_F(RadioControllerTest, RadioHeldByAnotherProgramLeavesTheAudioClosed)
{
    // The lock has to be taken before OpenEx, which then reports the conflict and builds no audio
    // graph.
    LockHolder other("Korvo");
    ASSERT_TRUE(other.acquired());
    EXPECT_EQ(controller->OpenEx(true), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(controller->IsConnected());
    EXPECT_FALSE(controller->IsMainGraphBuilt());
}

TEST_F(RadioControllerTest, AudioChangesAreSavedAndAnnounced)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    controller->Attach(&recorder);
    EXPECT_EQ(controller->SetVolume(-1500), S_OK);
    EXPECT_EQ(controller->SetBalance(2000), S_OK);
    controller->SetBroadcastPort(8123);
    // Volume is not filtered out this time, as it is one of the changes under test and no start or
    // stop happens in between.
    EXPECT_EQ(recorder.heard, (std::vector<Recorder::Heard>{{NotifyCode::VolumeChanged, -1500},
                                                            {NotifyCode::BalanceChanged, 2000},
                                                            {NotifyCode::BroadcastPortChanged, 8123}}));
    // The file is read with the controller still open, so each setter must have saved its value
    // without waiting for Close.
    const std::string prefs = ReadFile(PreferencesPath());
    EXPECT_NE(prefs.find("LastVol: -1500"), std::string::npos);
    EXPECT_NE(prefs.find("LastBal: 2000"), std::string::npos);
    EXPECT_NE(prefs.find("BroadcastPort: 8123"), std::string::npos);
    controller->Detach(&recorder);
}

TEST_F(RadioControllerTest, SavedRadioStateComesBackAfterAnEvent)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    controller->SetFrequency(98700);
    controller->Tune();
    controller->SaveRadioState();
    controller->SetBandAndFrequency(kBandAM, 1000);
    controller->Tune();
    controller->SetMute(true);
    // One call has to undo three changes: the band, the frequency and the mute. It also retunes
    // the receiver itself, since no Tune call follows.
    controller->RestoreRadioState();
    EXPECT_EQ(controller->GetBand(), kBandFM);
    EXPECT_EQ(controller->GetFrequency(), 98700);
    EXPECT_EQ(receiver->frequencyKHz(), 98700);
    EXPECT_FALSE(controller->IsMuted());
}

// A unit is 1024 bytes: 15000 * 1024 = 15360000. Fractions are cut once, on the whole length: at
// quality 0, 10 minutes give 4285 and 30 minutes give 12857, not 3 * 4285 = 12855. Qualities
// outside 0 to 3 are clamped, and zero or negative minutes give 0.
TEST(TimeShiftUnits, SizesByQualityWithClampingAndA32BitCap)
{
    struct Case {
        int minutes, quality;
        std::uint32_t units;
    } cases[] = {
        {30, 1, 15000},  // 30 min at quality 1: 15360000 bytes
        {30, 3, 327272}, // PCM
        {10, 0, 4285},
        {10, 2, 8571},
        {30, -4, 12857},      // below the table: quality 0
        {30, 9, 327272},      // above: quality 3
        {100000, 3, 4194303}, // capped: 4194303 * 1024 is the largest multiple of 1024 in 32 bits
        {0, 1, 0},
        {-5, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRadioController::TimeShiftUnits(c.minutes, c.quality), c.units)
            << c.minutes << " min, quality " << c.quality;
}

TEST_F(RadioControllerTest, StationLabelsAndFrequencyTexts)
{
    CPreferences& prefs = *controller->GetPreferences();
    prefs.SetPreset(4, kBandFM, 98700, "Jazz");
    prefs.SetPreset(1, kBandFM, 98700, "Also");
    prefs.SetPreset(7, kBandAM, 1000, "News");
    // FM shows one decimal, padded to five characters so that " 98.7" and "101.1" line up; 98750
    // rounds to 98.8 but matches no preset, since the lookup compares the exact kHz. An unknown
    // band leaves its name empty and prints plain kHz.
    struct Case {
        int kHz;
        Band band;
        const char* label;
    } cases[] = {
        {98700, kBandFM, "Also ( 98.7 FM)"}, // two presets share it: the lower slot names it
        {101100, kBandFM, " (101.1 FM)"},         {98750, kBandFM, " ( 98.8 FM)"}, // off the grid: no preset
        {1000, kBandAM, "News (1000 AM)"},        {1000, kBandMW, " (1000 MW)"},   // same kHz, other band
        {1000, static_cast<Band>(9), " (1000 )"},
    };
    for (const auto& c : cases) {
        std::string label;
        FormatStationLabel(prefs, c.kHz, c.band, label);
        EXPECT_EQ(label, c.label);
    }
    EXPECT_EQ(FindPreset(prefs, 98700, kBandFM), 1);
    // The frequency alone is not enough: slots 1 and 4 hold 98700, but for FM, so the AM lookup
    // gives -1.
    EXPECT_EQ(FindPreset(prefs, 98700, kBandAM), -1);
}

TEST_F(RadioControllerTest, ListenersSeeThePresetNameOrTheBandAndFrequency)
{
    CPreferences& prefs = *controller->GetPreferences();
    prefs.SetPreset(4, kBandFM, 98700, "Jazz");
    prefs.SetPreset(7, kBandAM, 1000, "");
    // The station is the preset's name if there is one, otherwise band and number, also when the
    // preset exists with an empty name. Unlike the labels above, these texts are not padded, and
    // the recording name passes through unchanged.
    struct Case {
        int kHz;
        Band band;
        std::string recording;
        BroadcastStatus status;
    } cases[] = {
        {98700, kBandFM, "", {"Jazz", "98.7 MHz", ""}},
        {101100, kBandFM, "Morning", {"FM 101.1", "101.1 MHz", "Morning"}},
        {1000, kBandAM, "", {"AM 1000", "1000 kHz", ""}}, // a preset without a name
    };
    for (const auto& c : cases) {
        const BroadcastStatus status = DescribeForListeners(prefs, c.kHz, c.band, c.recording);
        EXPECT_EQ(c.status.station, status.station);
        EXPECT_EQ(c.status.frequency, status.frequency);
        EXPECT_EQ(c.status.recording, status.recording);
    }
}

} // namespace
} // namespace korvo::test
