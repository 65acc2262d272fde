/*
 * Checks the rules that turn settings and event times into text and typed text back into numbers,
 * by calling free functions and comparing exact results. A parser answers std::nullopt for text it
 * cannot use, while an index lookup answers a fallback position or -1. The two fixtures change
 * state of the whole process, the numeric locale and the time zone, so each saves the old value in
 * SetUp and puts it back in TearDown. Start times go through ComposeLocalStart and then
 * SplitLocalStart, so the two must agree on the hour index and the half of the day.
 */
#include "ui/panels/PreferencesRules.h"

#include "tests/support/TempDir.h"
#include "ui/panels/EventDialogRules.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace korvo {
namespace {

TEST(PreferencesRules, SizeEstimateDividesSecondsByTheQualitysSecondsPerMegabyte)
{
    // 30 minutes are 1800 seconds; at 5.5 seconds per megabyte that gives 327.27, shown as 327.3.
    EXPECT_EQ(FormatSizeEstimate(30, 3), "(327.3 MB)");
    EXPECT_EQ(FormatSizeEstimate(10240, 3), "(111709.1 MB)");
    EXPECT_EQ(FormatSizeEstimate(30, 0), "(12.9 MB)");
    EXPECT_EQ(FormatSizeEstimate(0, 3), "(0.0 MB)");
    // Minutes beyond what seconds in an int hold still give a number.
    EXPECT_EQ(FormatSizeEstimate(2147483647, 3), "(23427094330.9 MB)");
}

TEST(PreferencesRules, SizeEstimateSaysWhatTheBufferKeepsWhenItIsCapped)
{
    constexpr std::uint64_t kPlenty = std::uint64_t{1} << 50;
    // 1,024,000 bytes, so the 32-bit limit of 4,294,967,296 bytes shows as 4194.3 in the cases
    // below.
    constexpr std::uint64_t kMegabyte = 1000 * 1024; // the estimate's megabyte
    struct Case {
        int minutes, quality;
        std::uint64_t room;
        const char* estimate;
    } const cases[] = {
        {30, 3, kPlenty, "(327.3 MB)"},
        {10240, 3, kPlenty, "(111709.1 MB, 4194.3 MB kept)"},  // the engine's 32-bit size
        {30, 3, 100 * kMegabyte, "(327.3 MB, 100.0 MB kept)"}, // the room on the cache disk
        {30, 3, 0, "(327.3 MB, 1.0 MB kept)"},
        {30, 0, 0, "(12.9 MB, 1.0 MB kept)"},
        {0, 3, 0, "(0.0 MB)"},
    };
    // The kept part appears only when it is smaller than the estimate. With no room at all 1.0 MB
    // is still kept, so 30 minutes are capped, but 0 minutes need 0.0 MB and show no kept part.
    for (const Case& c : cases)
        EXPECT_EQ(FormatSizeEstimate(c.minutes, c.quality, c.room), c.estimate) << c.minutes << " " << c.room;

    const std::string plain = SizeEstimateTip(30, 3, kPlenty);
    EXPECT_NE(plain.find("leaves 10 % of that disk or 2 GB free, whichever is more"), std::string::npos)
        << plain;
    // The tip counts the same 32-bit limit in megabytes of 1,000,000 bytes, hence 4294 here and
    // 4194.3 in the estimate.
    EXPECT_NE(plain.find("4294 MB"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("Now it keeps"), std::string::npos) << plain;
    const std::string capped = SizeEstimateTip(30, 3, 100 * kMegabyte);
    // 100 MB at 5.5 seconds each last 550 seconds, a little over 9 minutes, and the tip gives
    // whole minutes.
    EXPECT_NE(capped.find("Now it keeps about 9 of the 30 minutes."), std::string::npos) << capped;
}

TEST(PreferencesRules, ReadLeadingIntTakesTheNumberTheTextBeginsWith)
{
    EXPECT_EQ(ReadLeadingInt("45"), 45);
    EXPECT_EQ(ReadLeadingInt("  45min"), 45);
    EXPECT_EQ(ReadLeadingInt("-3"), -3);
    EXPECT_EQ(ReadLeadingInt("+7"), 7);
    EXPECT_EQ(ReadLeadingInt("min"), std::nullopt);
    EXPECT_EQ(ReadLeadingInt(""), std::nullopt);
    // One sign at most may stand before the digits; a second one leaves no number to read.
    EXPECT_EQ(ReadLeadingInt("+-7"), std::nullopt);
    // A number too large for an int is refused rather than cut down to fit.
    EXPECT_EQ(ReadLeadingInt("99999999999"), std::nullopt);
}

TEST(PreferencesRules, BroadcastPortMustBeAWholeIntegerWithinRange)
{
    struct Case {
        const char* text;
        std::optional<int> port;
    } cases[] = {{"1703", 1703},         {" 1500 ", 1500},        {"32000", 32000},
                 {"1499", std::nullopt}, {"32001", std::nullopt}, {"17o3", std::nullopt},
                 {"", std::nullopt},     {"-1703", std::nullopt}, {"99999999999999", std::nullopt}};
    // Unlike ReadLeadingInt, the port must fill the whole text apart from blanks around it, so
    // 17o3 does not pass as 17. The neighbours 1499 and 32001 pin the lower limit, and 32000 shows
    // that the upper one is itself allowed.
    for (const Case& c : cases)
        EXPECT_EQ(ParseBroadcastPort(c.text), c.port) << c.text;
    EXPECT_NE(BroadcastPortMessage().find("1500 and 32000"), std::string::npos);
}

TEST(PreferencesRules, InitialFormatIsTheExactMnemonicOrTheDefault)
{
    const std::vector<std::string> entries{"New Format", "Remove Format", "Good (WMA 64 kbps)",
                                           "WAV (Uncompressed)", "wav (uncompressed)"};
    // The last argument is the index to fall back on. Matching is case-sensitive: the two WAV
    // entries differ only in case and give 3 and 4, while the unknown High gives back its
    // fallback.
    EXPECT_EQ(InitialFormatIndex(entries, "WAV (Uncompressed)", 2), 3);
    EXPECT_EQ(InitialFormatIndex(entries, "wav (uncompressed)", 2), 4);
    EXPECT_EQ(InitialFormatIndex(entries, "High", 3), 3);
    // A command is never taken for a format.
    EXPECT_EQ(InitialFormatIndex(entries, "New Format", 2), 2);
}

TEST(PreferencesRules, SchemeAndQualityListsInTheirStoredOrder)
{
    EXPECT_EQ(ColorSchemeNames().at(5), "Turquois");
    EXPECT_EQ(ColorSchemeNames().size(), 6u);
    // These lists are addressed by position, so moving an entry would change what a stored index
    // means.
    EXPECT_EQ(AudioQualityNames().at(kBestAudioQuality), "Best");
    EXPECT_EQ(AudioQualityNames().at(0), "Good ");
}

TEST(EventDialogRules, FrequencyFieldShowsMegahertzForFmAndKilohertzOtherwise)
{
    // The value is in kHz and the text is padded to at least five characters, so 90.5 gets a
    // leading blank and 101.1 does not.
    EXPECT_EQ(FormatFrequencyField(90500, kBandFM), " 90.5");
    EXPECT_EQ(FormatFrequencyField(101100, kBandFM), "101.1");
    EXPECT_EQ(FormatFrequencyField(580, kBandAM), "580.0");
    EXPECT_EQ(FormatFrequencyField(1710, kBandAM), "1710.0");
}

TEST(EventDialogRules, FrequencyFieldIsRoundedToTheBandsStep)
{
    struct Case {
        const char* text;
        Band band;
        std::optional<int> kHz;
    } cases[] = {
        {"95.3", kBandFM, 95300},    {"95.37", kBandFM, 95400},        {"90.55", kBandFM, 90600},
        {" 90.5", kBandFM, 90500},   {"95.3 MHz", kBandFM, 95300},     {"580.0", kBandAM, 580},
        {"579.5", kBandAM, 580},     {"1000", kBandAM, 1000},          {"FM 95.3", kBandFM, std::nullopt},
        {"", kBandFM, std::nullopt}, {"-95.3", kBandFM, std::nullopt}, {"0", kBandAM, std::nullopt},
        {".", kBandFM, std::nullopt}};
    // FM text is read in MHz and rounded to 100 kHz: 95.37 becomes 95400, and the halfway 90.55
    // goes up to 90600. Text after the number is ignored, text before it is not, and zero or a
    // negative number gives nothing.
    for (const Case& c : cases)
        EXPECT_EQ(ParseFrequencyField(c.text, c.band), c.kHz) << c.text;
}

// A locale whose decimal separator is a comma, made for the test.
class CommaLocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        // Copied at once, because a later setlocale call may overwrite the string it returned. It
        // is also set before the skip below, since TearDown runs for a skipped test too.
        saved_ = current ? current : "C";
        test::WriteFile(dir_ / "comma.def",
                        "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\n"
                        "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\n"
                        "grouping 3;3\nEND LC_NUMERIC\n");
        const std::string make = "localedef -c -i '" + (dir_ / "comma.def") + "' -f ANSI_X3.4-1968 '" +
                                 (dir_ / "comma") + "' >/dev/null 2>&1";
        [[maybe_unused]] const int ignored = std::system(make.c_str()); // warns about the categories left out
        // The exit status of localedef is not used; whether the locale can be loaded decides if
        // the test runs.
        if (!std::setlocale(LC_NUMERIC, "comma"))
            GTEST_SKIP() << "localedef cannot make a locale here";
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        // Proves that printf really writes a comma now. Without this the test could pass under a
        // locale that changes nothing.
        ASSERT_STREQ(probe, "1,5");
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, saved_.c_str()); }

private:
    test::TempDir dir_;
    // Must stay below dir_, whose path it is built from: members are initialised in the order of
    // their declaration. LOCPATH is where setlocale looks for the compiled locale.
    test::ScopedEnv locpath_{"LOCPATH", dir_.path()};
    std::string saved_;
};

TEST_F(CommaLocaleTest, NumbersUseAPointWhateverTheLocale)
{
    EXPECT_EQ(FormatFrequencyField(90500, kBandFM), " 90.5");
    EXPECT_EQ(ParseFrequencyField("95.3", kBandFM), 95300);
    EXPECT_EQ(FormatSizeEstimate(30, 3), "(327.3 MB)");
}

TEST(EventDialogRules, MinuteFieldReadsItsLeadingNumber)
{
    EXPECT_EQ(ParseMinuteField("05"), 5);
    // 75 is let through on purpose, as ComposeLocalStart carries minutes past 59 into the next
    // hour.
    EXPECT_EQ(ParseMinuteField("75"), 75);
    EXPECT_EQ(ParseMinuteField("7x"), 7);
    EXPECT_EQ(ParseMinuteField("x7"), std::nullopt);
    EXPECT_EQ(ParseMinuteField(""), std::nullopt);
    EXPECT_EQ(ParseMinuteField("-5"), std::nullopt);
}

// Fixes the zone to UTC so that local times do not depend on the machine.
class LocalTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        // An optional keeps an unset TZ apart from an empty one, so TearDown knows whether to set
        // or to unset it.
        saved_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(LocalTimeTest, StartShowsTwelveForMidnightAndNoon)
{
    // The hour is an index into HourNames, where 0 stands for 12, and the flag after it means pm.
    // So index 0 is midnight without the flag and noon with it.
    const std::int64_t midnightFive = ComposeLocalStart(2026, 12, 15, 0, false, 5);
    EventClock clock = SplitLocalStart(midnightFive);
    EXPECT_EQ(HourNames().at(clock.hourIndex), "12");
    EXPECT_EQ(clock.minute, "05");
    EXPECT_FALSE(clock.pm);
    EXPECT_EQ(clock.day, 15);

    clock = SplitLocalStart(ComposeLocalStart(2026, 12, 15, 0, true, 0));
    EXPECT_EQ(HourNames().at(clock.hourIndex), "12");
    EXPECT_EQ(clock.minute, "00");
    EXPECT_TRUE(clock.pm);

    clock = SplitLocalStart(ComposeLocalStart(2026, 12, 15, 11, true, 59));
    EXPECT_EQ(HourNames().at(clock.hourIndex), "11");
    EXPECT_TRUE(clock.pm);
}

TEST_F(LocalTimeTest, MinutesBeyondTheHourRollOver)
{
    EXPECT_EQ(ComposeLocalStart(2026, 12, 15, 9, false, 75), ComposeLocalStart(2026, 12, 15, 10, false, 15));
    // 11 pm plus 60 minutes on the last day of the year carries through hour, day, month and year.
    EXPECT_EQ(ComposeLocalStart(2026, 12, 31, 11, true, 60), ComposeLocalStart(2027, 1, 1, 0, false, 0));
}

TEST(EventDialogRules, DurationEntriesOnlyForTheirExactMinutes)
{
    EXPECT_EQ(DurationEntryIndex(15), 0);
    EXPECT_EQ(DurationEntryIndex(60), 2);
    EXPECT_EQ(DurationEntryIndex(120), 3);
    // A duration between the listed ones gives -1 and is not moved to the nearest entry.
    EXPECT_EQ(DurationEntryIndex(45), -1);
    EXPECT_EQ(DurationEntryIndex(-1), -1);
}

TEST(EventDialogRules, EntriesThatCannotBeStoredAreExplained)
{
    EXPECT_EQ(EventEntryProblem("Morning news", 30), std::nullopt);
    EXPECT_EQ(EventEntryProblem("", 30), std::nullopt);
    EXPECT_EQ(EventEntryProblem("a/b", 30), std::nullopt); // the file name replaces the slash
    // The longest name accepted. With an ending such as _Fri_01_08_16_30.wav, 20 characters, it
    // comes to 255, the usual Linux limit for a file name.
    EXPECT_EQ(EventEntryProblem(std::string(235, 'x'), kMaxEventMinutes), std::nullopt);

    EXPECT_NE(EventEntryProblem(std::string(236, 'x'), 30), std::nullopt);
    EXPECT_NE(EventEntryProblem("tab\there", 30), std::nullopt);
    EXPECT_NE(EventEntryProblem("News", kMaxEventMinutes + 1), std::nullopt);
    EXPECT_NE(EventEntryProblem("News", 0), std::nullopt);
    EXPECT_NE(EventEntryProblem("News", 0)->find("duration"), std::string::npos);
    // 20000 minutes are almost fourteen days; the message has to tell the user about the week.
    EXPECT_NE(EventEntryProblem("News", 20000)->find("week"), std::string::npos);
}

} // namespace
} // namespace korvo
