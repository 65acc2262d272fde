// What CheckEvent refuses before an event is added, and the words it uses.

#include "schedule/EventCheck.h"

#include "schedule/SchedEvent.h"
#include "tests/schedule/FakeScheduleHost.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo {
namespace {

using test::FakeScheduleHost;
using test::TempDir;

class EventCheckTest : public ::testing::Test {
protected:
    // The unchanged event is only accepted if its recording folder exists and can be written to.
    void SetUp() override { host.musicFolder = music.path(); }

    // News on FM 90.5 for 30 minutes, recorded as WMA into the music folder.
    CSchedEvent News() const
    {
        // This start is Tuesday, 14 November 2023, 22:13:20 UTC, which gives the
        // "_Tue_11_14_22_13" in the file names below.
        CSchedEvent e(1700000000);
        e.name = "News";
        e.frequency = 90500;
        // Points into the fixture's host, so an event must not be used after the fixture is gone.
        e.format = &host.wma;
        return e;
    }

    // Fixes local time, since the day and hour in the file name would otherwise depend on the
    // machine.
    test::ScopedTimeZone tz{"UTC"};
    TempDir music;
    FakeScheduleHost host;
};

TEST_F(EventCheckTest, RefusesWhatCannotBeScheduledAndSaysWhy)
{
    // The file name adds "_Tue_11_14_22_13" and ".wma": 20 bytes.
    const std::size_t longestName = 255 - 20;
    struct Case {
        const char* what;
        // Applied to a fresh News event, so a row states only what differs and the rows do not
        // affect one another.
        std::function<void(CSchedEvent&)> change;
        std::string message; // empty: accepted
    } cases[] = {
        {"as it is", [](CSchedEvent&) {}, ""},
        {"one minute", [](CSchedEvent& e) { e.duration = 1; }, ""},
        {"seven days", [](CSchedEvent& e) { e.duration = 10080; }, ""},
        {"no minutes", [](CSchedEvent& e) { e.duration = 0; },
         "The duration must be between 1 minute and 7 days (10080 minutes)."},
        {"over seven days", [](CSchedEvent& e) { e.duration = 10081; },
         "The duration must be between 1 minute and 7 days (10080 minutes)."},
        {"start before 1970", [](CSchedEvent& e) { e.start = -1; },
         "The start must lie between 1970 and 9999."},
        {"FM at 0", [](CSchedEvent& e) { e.frequency = 0; },
         "The frequency lies outside the FM band (87.9-108.0 MHz)."},
        {"AM at an FM frequency", [](CSchedEvent& e) { e.band = kBandAM; },
         "The frequency lies outside the AM band (530-1710 kHz)."},
        {"line break in the name", [](CSchedEvent& e) { e.name = "Morning\nNews"; },
         "The name and the location must not contain line breaks or other control characters."},
        {"carriage return in the location",
         [](CSchedEvent& e) {
             e.locationIndex = 3;
             e.location = "/tmp/a\rb.wma";
         },
         "The name and the location must not contain line breaks or other control characters."},
        {"longest name", [&](CSchedEvent& e) { e.name.assign(longestName, 'n'); }, ""},
        {"name one byte longer", [&](CSchedEvent& e) { e.name.assign(longestName + 1, 'n'); },
         "The file name is too long (256 bytes, at most 255): " + std::string(longestName + 1, 'n') +
             "_Tue_11_14_22_13.wma"},
        {"long name, no recording",
         [](CSchedEvent& e) {
             // Far beyond the file name limit, but accepted because without recording no file name
             // is made.
             e.name.assign(300, 'n');
             e.record = false;
             e.broadcast = true;
         },
         ""},
        {"location too long to store",
         [&](CSchedEvent& e) {
             // With recording off, the file name and folder checks do not get in first, and the
             // storage limit is what answers.
             e.record = false;
             e.broadcast = true;
             e.location.assign(2000, 'l');
         },
         "The name and the location are too long to be stored."},
        {"missing folder",
         [&](CSchedEvent& e) {
             // With this index the folder is taken from the event's own location: without
             // "news.wma" the path ends in "gone", which the test does not create.
             e.locationIndex = 3;
             e.location = music / "gone/news.wma";
         },
         "The folder " + music / "gone" + " does not exist."},
    };
    for (const Case& c : cases) {
        CSchedEvent event = News();
        c.change(event);
        // Taken after the change, because some rows set the location themselves.
        const std::string before = event.location;
        EXPECT_EQ(CheckEvent(event, host), c.message) << c.what;
        EXPECT_EQ(event.location, before) << c.what << ": the event itself is not changed";
    }
}

TEST_F(EventCheckTest, ReadOnlyMusicFolderIsRefused)
{
    // Permission bits do not stop root from writing, so the folder would count as writable and the
    // test would fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const std::string folder = music / "locked";
    // Mode 0500 lets the owner enter and list the folder but not create files in it, so it exists
    // and only the write check can refuse it.
    ASSERT_EQ(::mkdir(folder.c_str(), 0500), 0);
    host.musicFolder = folder;
    EXPECT_EQ(CheckEvent(News(), host), "The folder " + folder + " is not writable.");
}

} // namespace
} // namespace korvo
