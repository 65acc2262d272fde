// The drawers' decisions without widgets: the file-drop block, sorting,
// placement and the playback buttons after each notification.

#include "notify/Notification.h"
#include "ui/panels/DropFileList.h"
#include "ui/panels/RecordedDrawerButtons.h"
#include "ui/panels/ScheduleDrawerRules.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace korvo {
namespace {

// --- File-drop block ------------------------------------------------------------

TEST(DropFileListTest, BlockSizeIsHeaderPathsAndTerminatorsRoundedPastTheNextMultipleOf32)
{
    struct Case {
        std::vector<std::size_t> pathLengths;
        std::size_t size;
    };
    // With n bytes of content, the expected size is (n / 32 + 1) * 32 in whole numbers. For n =
    // 324 that is (10 + 1) * 32 = 352, and for n = 32 it is 64, so at least one spare byte follows
    // the content.
    const Case cases[] = {
        {{}, 32},          // 22 bytes
        {{20}, 64},        // 20 + 21 + 2 = 43
        {{9}, 64},         // 20 + 10 + 2 = 32: a multiple of 32 still grows
        {{10}, 64},        // 33
        {{41}, 96},        // 64 exactly
        {{5, 5, 5}, 64},   // 40
        {{100, 200}, 352}, // 20 + 101 + 201 + 2 = 324
    };
    for (const Case& c : cases) {
        CDropFileList files;
        for (std::size_t length : c.pathLengths)
            files.Add(std::string(length, 'a'));
        SCOPED_TRACE(files.Count());
        // The size is asked for before the block is built, so it has to be worked out from the
        // paths alone and still agree with what Build() returns.
        EXPECT_EQ(files.BlockSize(), c.size);
        EXPECT_EQ(files.Build().size(), c.size);
    }
}

TEST(DropFileListTest, BlockHoldsHeaderThenZeroTerminatedPathsThenZeros)
{
    CDropFileList files;
    files.Add("/music/a.wav");
    files.Add("/music/bb.wma");
    const std::vector<unsigned char>& block = files.Build();
    ASSERT_EQ(block.size(), 64u);                   // 20 + 13 + 14 + 2 = 49
    // The bytes not listed are zero. The offset is a little-endian 32-bit number, so 20 stands in
    // the first byte; it is also where the first path begins.
    const unsigned char header[20] = {20, 0, 0, 0}; // offset 20, point (0, 0), flags 0
    EXPECT_EQ(std::memcmp(block.data(), header, sizeof header), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(block.data() + 20), "/music/a.wav");
    // The first path takes 12 characters and a zero, so the second starts at 20 + 13 = 33. It
    // takes 14 bytes, which puts the start of the zero tail at 47.
    EXPECT_STREQ(reinterpret_cast<const char*>(block.data() + 33), "/music/bb.wma");
    for (std::size_t i = 47; i < block.size(); ++i)
        EXPECT_EQ(block[i], 0) << i;
}

// --- Sorting ----------------------------------------------------------------------

std::vector<std::size_t> Sorted(int column, const std::vector<SortFields>& rows)
{
    return SortOrder(column, rows);
}

TEST(DrawerSortTest, EachSortingColumnOrdersAscendingAndTheOthersLeaveTheOrder)
{
    const std::vector<SortFields> rows = {
        {"news", 1000 + 600, "b (3 FM)"},
        {"News", 1000 + 30, "a (1 FM)"}, // same minute as the next row: equal
        {"Jazz", 1000, "c (2 AM)"},
    };
    struct Case {
        int column;
        std::vector<std::size_t> order;
    };
    // Ties keep their input order, so the sort has to be stable. In column 1 the starts are 1600,
    // 1030 and 1000. The last two lie in different whole minutes (17 and 16) but still tie,
    // because the difference is what gets divided: 30 / 60 = 0. Rounding each start first would
    // give {2, 1, 0}.
    const Case cases[] = {
        {0, {2, 1, 0}}, // byte-wise: upper case before lower case
        {1, {1, 2, 0}}, // 30 s apart is the same minute: kept as they were
        {2, {0, 1, 2}}, // "Length" does not sort
        {3, {1, 0, 2}}, {4, {0, 1, 2}}, {7, {0, 1, 2}}, {-1, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(Sorted(c.column, rows), c.order);
    }
}

TEST(DrawerSortTest, MinutesCompareTowardZeroAndSortingTwiceGivesTheSameOrder)
{
    // The difference in seconds is divided by 60 and the fraction dropped toward zero, so 59 and
    // -59 both give 0. Rounding down would turn -59 into -1 and make the result depend on the
    // order of the arguments.
    EXPECT_EQ(CompareForSort(1, {"", 119, ""}, {"", 60, ""}), 0); // 59 s
    EXPECT_EQ(CompareForSort(1, {"", 60, ""}, {"", 119, ""}), 0);
    EXPECT_EQ(CompareForSort(1, {"", 120, ""}, {"", 60, ""}), 1);
    EXPECT_EQ(CompareForSort(1, {"", 0, ""}, {"", 60, ""}), -1);

    // A chain of starts 50 s apart: neighbours equal, ends not.
    std::vector<SortFields> rows;
    // The starts are 200, 0, 150, 50 and 100. Here 0 ties with 50 and 50 with 100, yet 0 comes
    // before 100. Such ties do not carry over, which breaks what std::sort and std::stable_sort
    // require of a comparison.
    for (int i : {4, 0, 3, 1, 2})
        rows.push_back({"", 50 * i, ""});
    const std::vector<std::size_t> first = Sorted(1, rows);
    std::vector<SortFields> once;
    for (std::size_t index : first)
        once.push_back(rows[index]);
    // Sorting the sorted rows again must move nothing, so `second` has to be 0, 1, 2 and so on.
    const std::vector<std::size_t> second = Sorted(1, once);
    for (std::size_t i = 0; i < second.size(); ++i)
        EXPECT_EQ(second[i], i);
    // Neighbours are compared, not the whole chain against one fixed expected order.
    for (std::size_t i = 1; i < once.size(); ++i)
        EXPECT_LE(CompareForSort(1, once[i - 1], once[i]), 0);
}

// --- Placement ----------------------------------------------------------------------

TEST(DrawerPlacementTest, StoredCornerOnlyWhenTheRectangleMeetsTheInnerWorkArea)
{
    const WindowRect screen{0, 0, 1280, 1024};
    struct Case {
        const char* what;
        WindowRect stored;
        ScreenPoint corner;
    };
    // The inner area is the screen less 50 pixels on each side: 50 to 1230 across and 50 to 974
    // down. Touching its edge is not enough: a right edge at 50 or a top at 974 falls back to (20,
    // 20), while a right and bottom of 51 overlap by one pixel. A corner that passes is returned
    // as stored, even at x = -200.
    const Case cases[] = {
        {"default, zero width", {10, 50, 10, 100}, {20, 20}},
        {"on the screen", {300, 310, 854, 592}, {300, 310}},
        {"hanging over the edge", {-200, 900, 354, 1182}, {-200, 900}},
        {"within 50 px of the left edge", {0, 100, 50, 400}, {20, 20}},
        {"within 50 px of the bottom", {300, 974, 854, 1100}, {20, 20}},
        {"beyond the screen", {2000, 2000, 2554, 2282}, {20, 20}},
        {"one pixel inside", {0, 0, 51, 51}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DrawerTopLeft(c.stored, screen), c.corner);
    }
}

// --- Playback buttons -----------------------------------------------------------------

RecordedDrawerButtons Playing()
{
    RecordedDrawerButtons buttons;
    ShowPlaying(buttons);
    return buttons;
}

TEST(RecordedDrawerButtonsTest, EachNotificationMovesTheButtonsAsARecordingAndPlaybackDemand)
{
    const RecordedDrawerButtons idle{true, false, false, false, false};
    const RecordedDrawerButtons off{};
    const RecordedDrawerButtons playing = Playing();
    // Differs from playing in the latch alone, so the pause and resume cases show that the other
    // buttons stay as they are.
    RecordedDrawerButtons paused = playing;
    paused.pauseLatched = true;
    struct Case {
        std::uint16_t code;
        RecordedDrawerButtons before;
        RecordedDrawerButtons after;
        bool forget;
        bool refill;
    };
    // The outcome depends on the state before as well as on the code: EventStarting turns idle
    // into off and forgets the playing entry, but changes nothing during playback. PlaybackStopped
    // starts from paused to show that the latch is cleared too.
    const Case cases[] = {
        {NotifyCode::EventStarting, idle, off, true, false},
        {NotifyCode::RecordingStarting, idle, off, true, false},
        {NotifyCode::RecordingStarted, idle, off, true, false},
        {NotifyCode::EventStarting, playing, playing, false, false}, // the playback goes on
        {NotifyCode::EventEnded, off, idle, false, false},
        {NotifyCode::EventCutShort, off, idle, false, false},
        {NotifyCode::EventFailed, off, idle, false, false},
        {NotifyCode::RecordingReserved, off, idle, false, false},
        {NotifyCode::RecordingStopped, off, idle, false, false},
        {NotifyCode::RecordedAdded, idle, idle, false, true},
        {NotifyCode::RecordedRemoved, idle, idle, false, true},
        {NotifyCode::PlaybackStopped, paused, idle, true, false},
        {NotifyCode::AudioPaused, playing, paused, false, false},
        {NotifyCode::AudioResumed, paused, playing, false, false},
        {NotifyCode::EventStarted, idle, idle, false, false},
        {NotifyCode::VolumeChanged, playing, playing, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        RecordedDrawerButtons buttons = c.before;
        // Changes `buttons` in place; the returned reaction tells the caller what else to do.
        const RecordedDrawerReaction reaction = ReactToNotification(c.code, buttons);
        EXPECT_EQ(buttons, c.after);
        EXPECT_EQ(reaction.forgetPlaying, c.forget);
        EXPECT_EQ(reaction.refill, c.refill);
    }
}

// A title's position is the column number used in the other tests. The two lists agree on columns
// 0 to 3, then differ: 4 is "Record" in the schedule and "Location" in the recorded list.
TEST(DrawerColumnsTest, TitlesInTheirOrder)
{
    EXPECT_EQ(std::vector<std::string>(ScheduleColumnTitles().begin(), ScheduleColumnTitles().end()),
              (std::vector<std::string>{"Event", "Date & Time", "Length", "Station", "Record", "Mute",
                                        "Broadcast", "Location"}));
    EXPECT_EQ(std::vector<std::string>(RecordedColumnTitles().begin(), RecordedColumnTitles().end()),
              (std::vector<std::string>{"Event", "Date & Time", "Length", "Station", "Location"}));
}

TEST(DrawerColumnsTest, OnlyTheRecordingsLabelIsEditedInPlace)
{
    // The range runs one past the columns at both ends, so -1 and the count itself must be refused
    // as well.
    for (int column = -1; column <= kRecordedColumnCount; ++column)
        EXPECT_EQ(RecordedCellEditable(column), column == 0) << column;
}

TEST(DrawerColumnsTest, LargeLookWidthsGrowFromTheStoredNormalPixelsAndStoreBackUnchanged)
{
    struct Case {
        int stored;
        int shownLarge;
    } const cases[] = {{200, 300}, {100, 150}, {65, 98}, {150, 225}, {1, 2}, {0, 0}, {-5, -5}};
    // The large look shows one and a half times the stored width, with a half rounded up: 65 gives
    // 97.5, shown as 98. Going back, 98 * 2 / 3 = 65.3, stored as 65. Zero and negative widths
    // pass through unchanged.
    for (const Case& c : cases) {
        EXPECT_EQ(ShownColumnWidth(c.stored, false), c.stored);
        EXPECT_EQ(ShownColumnWidth(c.stored, true), c.shownLarge) << c.stored;
        EXPECT_EQ(StoredColumnWidth(c.shownLarge, true), c.stored) << c.stored;
    }
    // Opening and closing the large look any number of times keeps the width.
    for (int stored = 0; stored <= 2000; ++stored)
        ASSERT_EQ(StoredColumnWidth(ShownColumnWidth(stored, true), true), stored);
    // One and a half times the largest int does not fit in an int; the result must still be
    // positive, not wrapped around.
    EXPECT_GT(ShownColumnWidth(std::numeric_limits<int>::max(), true), 0);
}

} // namespace
} // namespace korvo
