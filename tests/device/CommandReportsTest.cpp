/*
 * Checks the seven-byte reports that go out to the receiver. The TuneCommand and OutputReports
 * tests call the encoders directly and compare whole byte vectors. The RadioState tests go through
 * a radio: setters change its stored state, Tune and the seeks turn that state into a tune
 * command, and LastWritten or the receiver's getters show what arrived. Nothing arrives from a
 * closed radio, so the tests that look at the receiver call Open first.
 */
#include "device/CommandReports.h"

#include "device/StatusReport.h"
#include "tests/device/RadioTestSupport.h"

#include <climits>
#include <gtest/gtest.h>
namespace korvo {
namespace {

using test::Bytes;

Bytes ToBytes(const RadioReport& r)
{
    return Bytes(r.begin(), r.end());
}

// In FM the word is (kHz + fine tune + 10700) / 12.5, so 98700 with fine tune 50 gives 109450 /
// 12.5 = 8756 = 0x2234, sent high byte first. The other bands send kHz + 450: 1000 gives 1450 =
// 0x05AA. Byte 1 is 0xC0, plus 1 while seeking. Byte 2 joins 0x80 for seek up, 0x40 for the aux
// flag, the band code times 0x10 and the threshold code in the low two bits, so AM seeking up at
// threshold 2 gives 0x80 + 0x10 + 0x01 = 0x91.
TEST(TuneCommand, BytesFollowTheRadioState)
{
    struct Case {
        const char* what;
        TuneState state;
        Bytes bytes;
    } cases[] = {
        {"FM 98.7, fine tune 50, threshold 1",
         {98700, kBandFM, kSearchIdle, false, 1, 50},
         {0x00, 0xC0, 0x02, 0x22, 0x34, 0x00, 0x00}},
        {"seek up from 98.7",
         {98750, kBandFM, kSearchUp, false, 1, 50},
         {0x00, 0xC1, 0x82, 0x22, 0x38, 0x00, 0x00}},
        {"seek down from 98.7",
         {98650, kBandFM, kSearchDown, false, 1, 50},
         {0x00, 0xC1, 0x02, 0x22, 0x30, 0x00, 0x00}},
        {"fine tune 0",
         {98700, kBandFM, kSearchIdle, false, 1, 0},
         {0x00, 0xC0, 0x02, 0x22, 0x30, 0x00, 0x00}},
        {"FM lower edge",
         {87900, kBandFM, kSearchIdle, false, 1, 50},
         {0x00, 0xC0, 0x02, 0x1E, 0xD4, 0x00, 0x00}},
        {"FM upper edge",
         {107900, kBandFM, kSearchIdle, false, 1, 50},
         {0x00, 0xC0, 0x02, 0x25, 0x14, 0x00, 0x00}},
        {"threshold 0 sends 00",
         {98700, kBandFM, kSearchIdle, false, 0, 50},
         {0x00, 0xC0, 0x00, 0x22, 0x34, 0x00, 0x00}},
        {"threshold 2 sends 01",
         {98700, kBandFM, kSearchIdle, false, 2, 50},
         {0x00, 0xC0, 0x01, 0x22, 0x34, 0x00, 0x00}},
        {"threshold 3 sends 11",
         {98700, kBandFM, kSearchIdle, false, 3, 50},
         {0x00, 0xC0, 0x03, 0x22, 0x34, 0x00, 0x00}},
        {"threshold 4 sends 00",
         {98700, kBandFM, kSearchIdle, false, 4, 50},
         {0x00, 0xC0, 0x00, 0x22, 0x34, 0x00, 0x00}},
        {"aux flag", {98700, kBandFM, kSearchIdle, true, 1, 50}, {0x00, 0xC0, 0x42, 0x22, 0x34, 0x00, 0x00}},
        // Fine tune belongs to FM only.
        {"AM 1000", {1000, kBandAM, kSearchIdle, false, 1, 50}, {0x00, 0xC0, 0x12, 0x05, 0xAA, 0x00, 0x00}},
        {"MW sends the AM code",
         {1000, kBandMW, kSearchIdle, false, 1, 0},
         {0x00, 0xC0, 0x12, 0x05, 0xAA, 0x00, 0x00}},
        {"LW 200", {200, kBandLW, kSearchIdle, false, 1, 0}, {0x00, 0xC0, 0x22, 0x02, 0x8A, 0x00, 0x00}},
        {"SW 6000", {6000, kBandSW, kSearchIdle, false, 1, 0}, {0x00, 0xC0, 0x32, 0x19, 0x32, 0x00, 0x00}},
        {"AM seek up, threshold 2",
         {1050, kBandAM, kSearchUp, false, 2, 0},
         {0x00, 0xC1, 0x91, 0x05, 0xDC, 0x00, 0x00}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToBytes(MakeTuneCommand(c.state)), c.bytes) << c.what;
}

// One FM step is 12.5 kHz, so a frequency off the grid may come back changed. 98706 with fine tune
// 50 gives 8756.48, rounds down to 8756 and decodes to 98700. 98712 gives 8756.96, rounds up to
// 8757 and decodes to 98712.5, of which the half is dropped. Decoding takes off the same fine tune
// that encoding added.
TEST(TuneCommand, TuningWordRoundsToTheNearestStepBothWays)
{
    struct Case {
        int band;
        int kHz;
        int fineTune;
        std::uint16_t word;
        int decoded; // what a status report with that word stands for
    } cases[] = {
        {kBandFM, 98700, 50, 8756, 98700}, {kBandFM, 98700, 0, 8752, 98700},
        {kBandFM, 98712, 50, 8757, 98712}, {kBandFM, 98706, 50, 8756, 98700},
        {kBandFM, 87900, 50, 7892, 87900}, {kBandFM, 107900, 50, 9492, 107900},
        {kBandAM, 1000, 50, 1450, 1000},   {kBandAM, 530, 0, 980, 530},
        {kBandSW, 1710, 0, 2160, 1710},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeTuningWord(c.band, c.kHz, c.fineTune), c.word) << c.kHz;
        EXPECT_EQ(DecodeTuningWord(c.band, c.word, c.fineTune), c.decoded) << c.word;
    }
}

// Fine tune and frequencies come from a settings file a user may edit.
TEST(TuneCommand, ExtremeSettingsGiveBoundedWordsAndFrequencies)
{
    // The word is clamped to what 16 bits hold: too large a sum gives 65535, and a negative one
    // such as -1000 + 450 = -550 gives 0 instead of wrapping round to a plausible word.
    EXPECT_EQ(EncodeTuningWord(kBandFM, INT_MAX, INT_MAX), 65535);
    EXPECT_EQ(EncodeTuningWord(kBandFM, 98700, INT_MIN), 0);
    EXPECT_EQ(EncodeTuningWord(kBandAM, -1000, 0), 0);
    // Taking INT_MIN away from the decoded value exceeds an int, so the result is clamped to
    // INT_MAX, which the frequency window then refuses.
    EXPECT_EQ(DecodeTuningWord(kBandFM, 8756, INT_MIN), INT_MAX);
    EXPECT_EQ(DecodeTuningWord(kBandFM, 0, INT_MAX), INT_MIN);
    EXPECT_FALSE(IsAcceptedReportFrequency(kBandFM, DecodeTuningWord(kBandFM, 8756, INT_MIN)));
}

TEST(OutputReports, StatusRequestLightLevelAndRecordLight)
{
    EXPECT_EQ(ToBytes(MakeStatusRequest()), (Bytes{0x00, 0x80, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ToBytes(MakeLightLevel(127)), (Bytes{0x00, 0xA0, 0x7F, 0, 0, 0, 0}));
    EXPECT_EQ(ToBytes(MakeLightLevel(0)), (Bytes{0x00, 0xA0, 0x00, 0, 0, 0, 0}));
    EXPECT_EQ(ToBytes(MakeRecordLight(true)), (Bytes{0x00, 0xA9, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ToBytes(MakeRecordLight(false)), (Bytes{0x00, 0xA8, 0, 0, 0, 0, 0}));
}

using RadioState = test::RadioOnSim;

// Halves round up, so 98750 shows as 98800. The rounding belongs to the getter: a seek sends the
// stored 98750 as it is.
TEST_F(RadioState, GetFrequencyRoundsFmToOneHundredKilohertzOnly)
{
    struct Case {
        Band band;
        int stored;
        int shown;
    } cases[] = {{kBandFM, 98712, 98700},
                 {kBandFM, 98750, 98800},
                 {kBandFM, 98649, 98600},
                 {kBandAM, 1003, 1003},
                 {kBandSW, 6049, 6049}};
    for (const auto& c : cases) {
        radio.SetBandAndFrequency(c.band, c.stored);
        EXPECT_EQ(radio.GetFrequency(), c.shown) << c.stored;
    }
}

TEST_F(RadioState, SettersAnnounceOnlyFrequencyAndBandAndOnlyToObservers)
{
    radio.SetFrequency(99100); // nobody listens: stored, nothing announced
    EXPECT_EQ(radio.GetFrequency(), 99100);

    radio.Attach(&recorder);
    radio.SetBandAndFrequency(kBandAM, 1000);
    radio.SetFineTune(0);
    radio.SetSearchThreshold(3);
    radio.SetAuxFlag();
    // The band is announced before the frequency; the fine tune, threshold and aux flag setters
    // add no entry.
    EXPECT_EQ(recorder.heard, (std::vector<test::Recorder::Heard>{{NotifyCode::BandChanged, kBandAM},
                                                                  {NotifyCode::FrequencyChanged, 1000}}));
    EXPECT_EQ(radio.GetBand(), kBandAM);
    EXPECT_EQ(radio.GetSearchThreshold(), 3);
    EXPECT_TRUE(radio.GetAuxFlag());
    radio.ClearAuxFlag();
    EXPECT_FALSE(radio.GetAuxFlag());
    radio.Detach(&recorder);
}

TEST_F(RadioState, SeekMovesFiftyKilohertzAndSendsTheSeekBitsWithoutAnnouncing)
{
    radio.SetBandAndFrequency(kBandFM, 98700);
    ASSERT_EQ(radio.Open(), S_OK);
    radio.Attach(&recorder);
    radio.SeekUp();
    // The 50 kHz are added before sending: (98750 + 50 + 10700) / 12.5 = 8760 = 0x2238.
    EXPECT_EQ(LastWritten(), (Bytes{0x00, 0xC1, 0x82, 0x22, 0x38, 0x00, 0x00}));
    EXPECT_EQ(radio.GetSearchMode(), kSearchUp);
    // While seeking, every tune command carries the seek bits.
    EXPECT_EQ(radio.Tune(), S_OK);
    EXPECT_EQ(LastWritten(), (Bytes{0x00, 0xC1, 0x82, 0x22, 0x38, 0x00, 0x00}));

    radio.SetBandAndFrequency(kBandAM, 1000);
    recorder.heard.clear();
    radio.SeekDown();
    // Down has no bit of its own: the seek bit is set in byte 1 and 0x80 stays clear in byte 2.
    EXPECT_EQ(LastWritten(), (Bytes{0x00, 0xC1, 0x12, 0x05, 0x78, 0x00, 0x00})); // 950 + 450 = 0x0578
    EXPECT_EQ(radio.GetSearchMode(), kSearchDown);
    EXPECT_TRUE(recorder.heard.empty());
    radio.Detach(&recorder);
}

// The light level and the record light are each turned on and then off, so an ignored command
// cannot pass by matching the starting state.
TEST_F(RadioState, CommandsReachTheReceiver)
{
    ASSERT_EQ(radio.Open(), S_OK);
    EXPECT_EQ(radio.SetLightLevel(127), S_OK);
    EXPECT_EQ(receiver->lightLevel(), 127);
    EXPECT_EQ(radio.SetRecordLight(true), S_OK);
    EXPECT_TRUE(receiver->recordLight());
    EXPECT_EQ(radio.SetLightLevel(0), S_OK);
    EXPECT_EQ(receiver->lightLevel(), 0);
    EXPECT_EQ(radio.SetRecordLight(false), S_OK);
    EXPECT_FALSE(receiver->recordLight());
    EXPECT_EQ(radio.RequestStatus(), S_OK);
    EXPECT_EQ(LastWritten(), (Bytes{0x00, 0x80, 0, 0, 0, 0, 0}));
    EXPECT_EQ(receiver->statusRequests(), 1);
}

} // namespace
} // namespace korvo
