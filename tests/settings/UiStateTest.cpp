/*
 * Checks CUiState against the exact text of Schedule.ini. A test typically writes some lines,
 * loads them into the shared `state`, and looks at the getters or changes values; where it saves,
 * it compares the file or loads it into a second object. One test may load several times into the
 * same object, so the expectations also show that an earlier load leaves nothing behind. Saved
 * lines end in CRLF and stand in the reverse of the order in which they were read or added.
 */
#include "settings/UiState.h"

#include "tests/settings/SettingsFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace korvo {
namespace {

class UiStateTest : public test::SettingsHome {
protected:
    // Hands back the load's own result, because a file with bad lines gives E_FAIL and still fills
    // the state.
    HResult LoadFile(const std::string& text)
    {
        WriteSettings("Schedule.ini", text);
        return state.LoadUiState();
    }
    std::string File() const { return test::ReadFile(file); }
    // Reads by index up to kColumnCount, so comparing with a literal list of eight also pins the
    // number of columns.
    std::vector<std::int32_t> Widths() const
    {
        std::vector<std::int32_t> w;
        for (int i = 0; i < CUiState::kColumnCount; ++i)
            w.push_back(state.GetColumnWidth(i));
        return w;
    }

    // `folder` belongs to the base class and is therefore already built when this path is put
    // together.
    const std::string file = folder + "/Schedule.ini";
    CUiState state;
};

TEST_F(UiStateTest, ColumnWidthsTakeMissingItemsFromTheDefaults)
{
    // Five items fill indexes 0 to 4; 38, 60 and 200 are the defaults of indexes 5 to 7.
    ASSERT_EQ(LoadFile("ColumnWidths: (1, 2, 3, 4, 5)\n"), S_OK);
    EXPECT_EQ(Widths(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 38, 60, 200}));

    ASSERT_EQ(LoadFile("ColumnWidths: (9, 8, 7, 6, 5, 4, 3, 2, 1)\n"), S_OK);
    EXPECT_EQ(Widths(), (std::vector<std::int32_t>{9, 8, 7, 6, 5, 4, 3, 2})) << "a ninth item is ignored";

    // Without the line every width returns to its default, although the same object held 9 to 2 a
    // moment ago.
    ASSERT_EQ(LoadFile("Other: 1\n"), S_OK);
    EXPECT_EQ(Widths(), (std::vector<std::int32_t>{200, 100, 65, 150, 48, 38, 60, 200}));
}

TEST_F(UiStateTest, BadLinesCostOnlyThemselves)
{
    // The first line and the 3000 x's have no colon; the three lines between and after them are
    // well formed.
    const std::string original = "broken\nColumnWidths: (1, 2, 3, 4, 5, 6, 7, 8)\n" + std::string(3000, 'x') +
                                 "\nSchedEvent: (\"News\")\nLargeGUI: 1\n";
    EXPECT_EQ(LoadFile(original), E_FAIL);
    EXPECT_EQ(Widths(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(state.GetLargeGUI());
    ASSERT_EQ(state.Save(), S_OK);
    // The save keeps just the readable lines, last one first.
    EXPECT_EQ(File(), "LargeGUI: 1\r\nSchedEvent: (\"News\")\r\nColumnWidths: (1, 2, 3, 4, 5, 6, 7, 8)\r\n");
    EXPECT_EQ(test::ReadFile(file + ".bad"), original);
}

TEST_F(UiStateTest, SaveWritesWidthsFromMemory)
{
    ASSERT_EQ(LoadFile("Other: 1\n"), S_OK);
    state.SetColumnWidth(0, 321);
    // A negative width is kept and written as it is, not clamped.
    state.SetColumnWidth(7, -4);
    state.SetColumnWidth(8, 99);  // not a column
    state.SetColumnWidth(-1, 99); // not a column
    EXPECT_EQ(state.GetColumnWidth(8), 0);
    ASSERT_EQ(state.Save(), S_OK);
    EXPECT_EQ(File(), "ColumnWidths: (321, 100, 65, 150, 48, 38, 60, -4)\r\nOther: 1\r\n");
}

TEST_F(UiStateTest, RectanglesReadPartlyOrNotAtAll)
{
    // Two of four numbers are given, so the other two read as 0.
    ASSERT_EQ(LoadFile("RecWindowPosition: ( 1, 2)\nOther: 1\n"), S_OK);
    EXPECT_EQ(state.GetWindowPosition(), (WindowRect{0, 0, 0, 0})) << "missing in an older file";
    EXPECT_EQ(state.GetRecWindowPosition(), (WindowRect{1, 2, 0, 0}));

    state.SetWindowPosition({-5, 10, 1920, 1080});
    EXPECT_EQ(state.GetString("WindowPosition"), "( -5, 10, 1920, 1080)");
    ASSERT_EQ(state.Save(), S_OK);
    CUiState again;
    ASSERT_EQ(again.LoadUiState(), S_OK);
    EXPECT_EQ(again.GetWindowPosition(), (WindowRect{-5, 10, 1920, 1080}));
}

TEST_F(UiStateTest, FlagsAreTrueOnlyForOne)
{
    // The leading number decides: " 1abc" reads as 1, while 2 and -1 are false although they are
    // not zero.
    const std::pair<const char*, bool> values[] = {{"1", true},     {"0", false},   {"2", false},
                                                   {" 1abc", true}, {"yes", false}, {"-1", false}};
    for (const auto& [text, expected] : values) {
        ASSERT_EQ(LoadFile(std::string("LargeGUI: ") + text + "\nDrawerOpen: " + text +
                           "\nTimeShiftRecord: " + text + "\nEqualizerOpen: " + text + "\n"),
                  S_OK);
        EXPECT_EQ(state.GetEqualizerOpen(), expected) << text;
        EXPECT_EQ(state.GetLargeGUI(), expected) << text;
        EXPECT_EQ(state.GetDrawerOpen(), expected) << text;
        EXPECT_EQ(state.GetTimeShiftRecord(), expected) << text;
    }
    ASSERT_EQ(LoadFile("Other: 1\n"), S_OK);
    EXPECT_FALSE(state.GetLargeGUI());
    EXPECT_FALSE(state.GetEqualizerOpen()) << "an older file has no such line";
    // A setter changes the stored text at once, so GetString sees it before any save.
    state.SetLargeGUI(true);
    state.SetDrawerOpen(false);
    EXPECT_EQ(state.GetString("LargeGUI"), "1");
    EXPECT_EQ(state.GetString("DrawerOpen"), "0");
}

TEST_F(UiStateTest, RecordLinesKeepTheirOrderAcrossSaveAndLoad)
{
    ASSERT_EQ(LoadFile("SchedEvent: old\n"), S_OK);
    // Drops the loaded "old" line, which would otherwise be saved beside the new ones.
    state.RemoveAllEntries("SchedEvent");
    state.AddRecordToStore("SchedEvent", "(\"first\")");
    state.AddRecordToStore("SchedEvent", "(\"second\")");
    state.AddRecordToStore("RecordedEvent", "(\"done\")");
    ASSERT_EQ(state.Save(), S_OK);
    // The file lists "second" before "first"; loading reverses the lines again, which restores the
    // order of adding.
    EXPECT_EQ(File(), "ColumnWidths: (200, 100, 65, 150, 48, 38, 60, 200)\r\n"
                      "RecordedEvent: (\"done\")\r\n"
                      "SchedEvent: (\"second\")\r\n"
                      "SchedEvent: (\"first\")\r\n");

    CUiState again;
    ASSERT_EQ(again.LoadUiState(), S_OK);
    std::vector<std::string> events;
    for (const IniEntry& e : again.GetEntries())
        if (e.key == "SchedEvent")
            events.push_back(e.value);
    EXPECT_EQ(events, (std::vector<std::string>{"(\"first\")", "(\"second\")"}));
}

} // namespace
} // namespace korvo
