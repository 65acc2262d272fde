/*
 * Drives whole seeks through the radio and the simulated receiver and checks where they end and
 * what is announced on the way. A test sets band, frequency and threshold, opens the radio, starts
 * a seek and then pumps: each Pump asks for one status report, and applying it moves the radio's
 * frequency or ends the seek. Notifications pile up in the recorder, so it is cleared before the
 * part a test wants to check.
 */
#include "tests/device/RadioTestSupport.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

using Heard = test::Recorder::Heard;

// Seeks end to end: the radio's tune command, the simulated receiver seeking
// one step per status request, the reader thread and the UI thread applying
// the reports.
class SeekOnSim : public test::RadioOnSim {
protected:
    // Requests status until the seek is announced complete; the
    // frequencies announced on the way.
    std::vector<int> RunSeek()
    {
        std::vector<int> passed;
        // The caller clears the recorder first: a SearchComplete left from an earlier seek would
        // keep the loop from running and count as a failure. On success the recorder holds just
        // the last report's notifications.
        for (int i = 0; i < 100 && recorder.Count(NotifyCode::SearchComplete) == 0; ++i) {
            recorder.heard.clear();
            Pump();
            // A failed ASSERT in Pump returns from Pump alone, so the loop has to stop itself;
            // otherwise it could wait out the timeout up to 100 times.
            if (::testing::Test::HasFatalFailure())
                break;
            for (const auto& h : recorder.heard)
                if (h.code == NotifyCode::FrequencyChanged)
                    passed.push_back(h.value);
            if (recorder.Count(NotifyCode::SearchComplete) > 0)
                return passed;
        }
        ADD_FAILURE() << "the seek never completed";
        return passed;
    }
};

TEST_F(SeekOnSim, SeekStopsAtTheFirstStationOfTheBandPlanThatPassesTheThreshold)
{
    struct Case {
        const char* what;
        Band band;
        int start;
        int threshold;
        bool up;
        int station;
    } cases[] = {
        // From 98.7 MHz up: 99.5 (strength 45) passes threshold 1 only.
        {"FM up, threshold 1", kBandFM, 98700, 1, true, 99500},
        {"FM up, threshold 2", kBandFM, 98700, 2, true, 101100},
        {"FM up, threshold 3", kBandFM, 98700, 3, true, 101100},
        {"FM up, threshold 0", kBandFM, 98700, 0, true, 99500},
        {"FM down, threshold 1", kBandFM, 98700, 1, false, 94300},
        {"FM down, threshold 3", kBandFM, 98700, 3, false, 88100},
        {"AM up, threshold 1", kBandAM, 1000, 1, true, 1290},
        {"AM down, threshold 2", kBandAM, 1000, 2, false, 540},
        {"AM down, threshold 1", kBandAM, 1000, 1, false, 810},
    };
    radio.Attach(&recorder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        radio.SetBandAndFrequency(c.band, c.start);
        radio.SetSearchThreshold(c.threshold);
        // Open on a connected radio sends nothing, so each case ends with Close, and this Open
        // sends the new band and frequency.
        ASSERT_EQ(radio.Open(), S_OK);
        recorder.heard.clear();
        c.up ? radio.SeekUp() : radio.SeekDown();

        const auto passed = RunSeek();
        EXPECT_EQ(recorder.Count(NotifyCode::SearchComplete), 1);
        EXPECT_EQ(radio.GetSearchMode(), kSearchIdle);
        EXPECT_EQ(radio.GetFrequency(), c.station);
        EXPECT_EQ(receiver->frequencyKHz(), c.station);
        EXPECT_EQ(receiver->tuning()->kHz(), c.station);
        EXPECT_EQ(receiver->tuning()->fm(), IsFmBand(c.band));
        ASSERT_FALSE(passed.empty());
        EXPECT_EQ(passed.back(), c.station);
        for (std::size_t i = 1; i < passed.size(); ++i)
            EXPECT_EQ(passed[i] > passed[i - 1], c.up) << "the display moves with the seek";

        // Once ended, later reports announce nothing.
        recorder.heard.clear();
        Pump();
        EXPECT_TRUE(recorder.heard.empty());
        radio.Close();
    }
    radio.Detach(&recorder);
}

TEST_F(SeekOnSim, FarStationsAreReportedAsSeekingOnTheWay)
{
    radio.SetBandAndFrequency(kBandFM, 98700);
    radio.SetSearchThreshold(3);
    ASSERT_EQ(radio.Open(), S_OK);
    radio.Attach(&recorder);
    radio.SeekDown(); // to 88.1 MHz, ten steps away
    recorder.heard.clear();
    Pump();
    EXPECT_TRUE(receiver->seeking());
    EXPECT_EQ(radio.GetSearchMode(), kSearchDown);
    EXPECT_EQ(recorder.Codes(), (std::vector<std::uint16_t>{NotifyCode::FrequencyChanged}));
    // SeekDown first moves 98700 to 98650, and the receiver's first step takes it 1000 kHz
    // further, to 97650.
    EXPECT_EQ(recorder.heard[0].value, 97650);
    radio.Detach(&recorder);
}

TEST_F(SeekOnSim, TuningDuringASeekRestartsItFromTheNewFrequency)
{
    radio.SetBandAndFrequency(kBandFM, 98700);
    radio.SetSearchThreshold(3);
    ASSERT_EQ(radio.Open(), S_OK);
    radio.Attach(&recorder);
    radio.SeekUp();
    Pump();
    // 102000 lies beyond 101100, where the first seek would have stopped, so ending at 107900
    // shows that the receiver took the new start.
    radio.SetFrequency(102000);
    EXPECT_EQ(radio.Tune(), S_OK); // still carries the seek bits
    RunSeek();
    EXPECT_EQ(radio.GetFrequency(), 107900);
    radio.Detach(&recorder);
}

} // namespace
} // namespace korvo
