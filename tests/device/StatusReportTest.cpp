/*
 * Tests the way back from the receiver: ParseStatusReport splits a raw report into fields, and
 * OnStatusReport applies such fields to the radio. The ApplyingReports tests hand reports to a
 * radio that is never opened, on the test's own thread, so neither the reader thread nor the UI
 * queue takes part. A report can end a seek, change the stored frequency and announce both. The
 * setters announce too, so the recorder is cleared between setup and report where its content is
 * checked.
 */
#include "device/StatusReport.h"

#include "tests/device/RadioTestSupport.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

using test::Bytes;
using Heard = test::Recorder::Heard;

// The row with 0xFE and 0xF3 sets bits that must be ignored: bit 0 of 0xFE is clear, so there is
// no seek, and the 0x80 in 0xF3 gives no direction. The rest of 0xF3 is the aux flag in 0x40, band
// code 3 in 0x30 and threshold code 3 in the low two bits. The last two bytes reach no field.
TEST(StatusReportParsing, TakesEveryFieldFromItsBits)
{
    struct Case {
        Bytes bytes;
        StatusReport expected;
    } cases[] = {
        {{0x00, 0x00, 0x02, 0x22, 0x34, 0x00, 0x00}, {0x2234, false, false, false, false, 0, 2}},
        {{0x00, 0x01, 0x82, 0x22, 0x38, 0x00, 0x00}, {0x2238, true, true, false, false, 0, 2}},
        {{0x00, 0x01, 0x12, 0x05, 0xAA, 0x00, 0x00}, {0x05AA, true, false, true, false, 1, 2}},
        // Direction without the seek bit is neither up nor down.
        {{0x00, 0xFE, 0xF3, 0xFF, 0xFF, 0xAB, 0xCD}, {0xFFFF, false, false, false, true, 3, 3}},
        {{0x00, 0x00, 0x21, 0x00, 0x00, 0x00, 0x00}, {0x0000, false, false, false, false, 2, 1}},
    };
    for (const auto& c : cases) {
        const auto r = ParseStatusReport(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(r);
        const auto& e = c.expected;
        EXPECT_EQ(r->tuningWord, e.tuningWord);
        EXPECT_EQ(r->seeking, e.seeking) << r->tuningWord;
        EXPECT_EQ(r->seekUp, e.seekUp) << r->tuningWord;
        EXPECT_EQ(r->seekDown, e.seekDown) << r->tuningWord;
        EXPECT_EQ(r->auxFlag, e.auxFlag) << r->tuningWord;
        EXPECT_EQ(r->bandCode, e.bandCode) << r->tuningWord;
        EXPECT_EQ(r->thresholdCode, e.thresholdCode) << r->tuningWord;
    }
    // The length must be exactly seven; one byte less or more gives no report.
    const Bytes six(6, 0), eight(8, 0);
    EXPECT_FALSE(ParseStatusReport(six.data(), six.size()));
    EXPECT_FALSE(ParseStatusReport(eight.data(), eight.size()));
}

class ApplyingReports : public test::RadioOnSim {
protected:
    void SetUp() override
    {
        RadioOnSim::SetUp();
        radio.Attach(&recorder);
    }
    void TearDown() override { radio.Detach(&recorder); }

    // Leaves the seek direction, aux flag and threshold code at their defaults. The band code can
    // be set to show that conversion goes by the radio's own band.
    static StatusReport Report(std::uint16_t word, bool seeking = false, int bandCode = 0)
    {
        StatusReport r;
        r.tuningWord = word;
        r.seeking = seeking;
        r.bandCode = bandCode;
        return r;
    }
};

// A word is converted first and then checked against the window of the radio's band: 87900 to
// 108000 in FM, 530 to 1710 in AM and SW, both ends included. Word 7891 with fine tune 50 gives
// 98637.5 - 10750 = 87887.5, just outside. Word 8756 in AM gives 8756 - 450 = 8306 and is refused.
TEST_F(ApplyingReports, ConvertsByTheRadiosBandAndAcceptsOnlyItsWindow)
{
    struct Case {
        const char* what;
        Band band;
        int fineTune;
        std::uint16_t word;
        int reportBandCode;
        int frequencyAfter; // started from 99000 in FM, 700 otherwise
    } cases[] = {
        {"FM 98.7", kBandFM, 50, 8756, 0, 98700},
        {"FM 98.7 without fine tune", kBandFM, 0, 8752, 0, 98700},
        {"FM off the 100 kHz grid", kBandFM, 50, 8757, 0, 98712},
        {"FM lower edge", kBandFM, 50, 7892, 0, 87900},
        {"FM just below (87887)", kBandFM, 50, 7891, 0, 99000},
        {"FM 87800", kBandFM, 50, 7884, 0, 99000},
        {"FM 107900", kBandFM, 50, 9492, 0, 107900},
        {"FM upper edge (108000)", kBandFM, 50, 9500, 0, 108000},
        {"FM just above (108012)", kBandFM, 50, 9501, 0, 99000},
        {"FM 108100", kBandFM, 50, 9508, 0, 99000},
        {"the report's band code does not matter", kBandFM, 50, 8756, 1, 98700},
        {"AM 1000", kBandAM, 50, 1450, 1, 1000},
        {"AM lower edge", kBandAM, 0, 980, 1, 530},
        {"AM just below", kBandAM, 0, 979, 1, 700},
        {"AM upper edge", kBandAM, 0, 2160, 1, 1710},
        {"AM just above", kBandAM, 0, 2161, 1, 700},
        {"SW uses the AM window", kBandSW, 0, 1450, 3, 1000},
        {"an FM word in AM", kBandAM, 0, 8756, 0, 700},
    };
    for (const auto& c : cases) {
        const int start = IsFmBand(c.band) ? 99000 : 700;
        radio.SetFineTune(c.fineTune);
        radio.SetBandAndFrequency(c.band, start);
        recorder.heard.clear();
        radio.OnStatusReport(Report(c.word, false, c.reportBandCode));
        // The starting frequency doubles as the mark for a refused report. No accepted row ends on
        // 99000 or 700, so silence cannot come from a report that merely repeats the start.
        if (c.frequencyAfter == start)
            EXPECT_TRUE(recorder.heard.empty()) << c.what;
        else
            EXPECT_EQ(recorder.heard, (std::vector<Heard>{{NotifyCode::FrequencyChanged, c.frequencyAfter}}))
                << c.what;
    }
}

TEST_F(ApplyingReports, TheSameReportTwiceIsAnnouncedOnce)
{
    radio.SetFrequency(99000);
    recorder.heard.clear();
    radio.OnStatusReport(Report(8756));
    radio.OnStatusReport(Report(8756));
    EXPECT_EQ(recorder.heard, (std::vector<Heard>{{NotifyCode::FrequencyChanged, 98700}}));
    EXPECT_EQ(radio.GetFrequency(), 98700);
}

TEST_F(ApplyingReports, TheFirstReportWithoutTheSeekBitEndsASeekOnce)
{
    radio.SetFrequency(98700);
    radio.SeekUp(); // closed: the state still changes
    ASSERT_EQ(radio.GetSearchMode(), kSearchUp);
    recorder.heard.clear();

    // 8800 * 12.5 - 10750 = 99250: the frequency moves, while the seek bit keeps the search mode.
    radio.OnStatusReport(Report(8800, true));
    EXPECT_EQ(radio.GetSearchMode(), kSearchUp);
    EXPECT_EQ(recorder.Codes(), (std::vector<std::uint16_t>{NotifyCode::FrequencyChanged}));

    recorder.heard.clear();
    radio.OnStatusReport(Report(8820, false));
    EXPECT_EQ(radio.GetSearchMode(), kSearchIdle);
    // The end of the seek is announced before the final frequency, 8820 * 12.5 - 10750 = 99500.
    EXPECT_EQ(recorder.heard,
              (std::vector<Heard>{{NotifyCode::SearchComplete, 0}, {NotifyCode::FrequencyChanged, 99500}}));

    recorder.heard.clear();
    radio.OnStatusReport(Report(8820, false));
    EXPECT_TRUE(recorder.heard.empty());
}

// Ending a seek must not depend on the window check, or a seek that stops outside the band would
// leave the radio sending seek bits with each tune command.
TEST_F(ApplyingReports, SeekEndsEvenWhenTheFrequencyIsNotAccepted)
{
    radio.SetFrequency(108000);
    radio.SeekUp();
    recorder.heard.clear();
    radio.OnStatusReport(Report(9508, false)); // 108100, above the band
    EXPECT_EQ(recorder.Codes(), (std::vector<std::uint16_t>{NotifyCode::SearchComplete}));
    EXPECT_EQ(radio.GetSearchMode(), kSearchIdle);
}

TEST_F(ApplyingReports, NoSearchCompleteWithoutASeek)
{
    radio.SetFrequency(98700);
    recorder.heard.clear();
    radio.OnStatusReport(Report(8756, false));
    radio.OnStatusReport(Report(8756, true)); // the receiver seeks by itself: nothing to end
    EXPECT_TRUE(recorder.heard.empty());
    EXPECT_EQ(radio.GetSearchMode(), kSearchIdle);
}

TEST_F(ApplyingReports, WithoutObserversASeekStillEnds)
{
    radio.Detach(&recorder);
    radio.SetFrequency(98700);
    radio.SeekDown();
    radio.OnStatusReport(Report(8740, false));
    EXPECT_EQ(radio.GetSearchMode(), kSearchIdle);
    EXPECT_EQ(radio.GetFrequency(), 98500);
    // Attached again so that the Detach in TearDown has its match.
    radio.Attach(&recorder);
}

} // namespace
} // namespace korvo
