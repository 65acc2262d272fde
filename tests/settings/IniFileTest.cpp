/*
 * Covers the ini store from parsing to saving, with lookups, number conversion, enumeration and
 * the copy kept of a file that did not load fully. One rule explains many of the expected values:
 * new entries go to the front, and a save writes from the front, so each load and save reverses
 * the lines. Parsing is driven by a table, changes go through a fixture with one store and one
 * path, and a recording subclass shows which virtual methods a load calls.
 */
#include "settings/IniFile.h"

#include "tests/support/TempDir.h"

#include <climits>
#include <clocale>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace korvo {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Pairs of strings can be compared and printed by GoogleTest without any operators on IniEntry.
Entries EntriesOf(const CIniFile& ini)
{
    Entries out;
    for (const IniEntry& e : ini.GetEntries())
        out.emplace_back(e.key, e.value);
    return out;
}

// ---------------------------------------------------------------------------
// Reading: the file text, the load result and the entries in store order
// (newest first, i.e. the reverse of the file).

struct ReadCase {
    const char* name;
    std::string text;
    // E_FAIL does not mean an empty store: bad lines are dropped, the good ones around them are
    // still loaded, and the test compares the entries in both cases.
    HResult result;
    Entries entries;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. Without it a failure would print the whole struct, including texts of thousands of
// characters.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, LoadsEntriesNewestFirst)
{
    test::TempDir dir;
    const std::string path = dir / "t.ini";
    test::WriteFile(path, GetParam().text);
    CIniFile ini;
    EXPECT_EQ(ini.Load(path), GetParam().result);
    EXPECT_EQ(EntriesOf(ini), GetParam().entries);
    EXPECT_EQ(ini.GetPath(), path);
    EXPECT_EQ(test::ReadFile(path), GetParam().text) << "reading never rewrites the file";
}

// With "K:" in front this makes 2047 characters, the longest line the table expects to be
// accepted. Seven more ("L: rest") give 2054, and the line is dropped whole rather than split in
// two.
const std::string k2045(2045, 'x');

// The first colon splits a line, so "c:/My Music:x" keeps its own colons. A # starts a comment
// only as the first character that is not blank; after the key it is data. A carriage return
// before the line feed is trimmed, but one inside a value stays. Comments may exceed the length
// limit without making the load fail.
INSTANTIATE_TEST_SUITE_P(
    Syntax, IniReadTest,
    ::testing::Values(
        ReadCase{"OnlyCommentsAndBlanks", "# one\r\n\r\n   \t\n  # two\n\n", S_OK, {}},
        ReadCase{"Empty", "", S_OK, {}},
        ReadCase{"BlanksAroundKeyAndValueColonInValue",
                 "   Music Dir  :   c:/My Music:x  \t\r\n",
                 S_OK,
                 {{"Music Dir", "c:/My Music:x"}}},
        ReadCase{"ReverseOrder", "A: 1\r\nB: 2\r\nC: 3\r\n", S_OK, {{"C", "3"}, {"B", "2"}, {"A", "1"}}},
        ReadCase{"LfOnlyAndNoFinalLineEnd", "A:1\nB:2", S_OK, {{"B", "2"}, {"A", "1"}}},
        ReadCase{"DuplicateKeysKept", "K: first\nK: last\n", S_OK, {{"K", "last"}, {"K", "first"}}},
        ReadCase{"InnerBlanksKept", "K:  a  b \r\n", S_OK, {{"K", "a  b"}}},
        ReadCase{"EmptyKeyAndEmptyValue", ": v\nk:\n", S_OK, {{"k", ""}, {"", "v"}}},
        ReadCase{"HashAfterStartIsData", "K: #not a comment\n", S_OK, {{"K", "#not a comment"}}},
        ReadCase{"IndentedComment", "   # A: 1\nB: 2\n", S_OK, {{"B", "2"}}},
        ReadCase{"KeysAreCaseSensitive", "k: 1\nK: 2\n", S_OK, {{"K", "2"}, {"k", "1"}}},
        ReadCase{"LoneCarriageReturnIsNoLineEnd", "A: x\ry\nB: 2\n", S_OK, {{"B", "2"}, {"A", "x\ry"}}},
        ReadCase{"LineWithoutColonIsDroppedAndFails",
                 "A: 1\nbroken line\nB: 2\n",
                 E_FAIL,
                 {{"B", "2"}, {"A", "1"}}},
        ReadCase{"LineOf2047IsOneLine", "K:" + k2045 + "\r\nL: 1\r\n", S_OK, {{"L", "1"}, {"K", k2045}}},
        ReadCase{"LongerLineIsDroppedWhole",
                 "A: 1\nK:" + k2045 + "L: rest\r\nM: 1\n",
                 E_FAIL,
                 {{"M", "1"}, {"A", "1"}}},
        ReadCase{"LongCommentIsIgnored", "#" + k2045 + "tail: x\nM: 1\n", S_OK, {{"M", "1"}}},
        ReadCase{"EveryBadLineIsDropped",
                 "x\nA: 1\ny\n" + std::string(5000, 'z') + "\nB: 2\nz",
                 E_FAIL,
                 {{"B", "2"}, {"A", "1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Writing and changing entries.

class IniStoreTest : public ::testing::Test {
protected:
    // Returns the result instead of asserting it, since some tests expect E_FAIL. It reuses the
    // same path and store, so a second call shows what a reload does to the state of the first.
    HResult LoadText(const std::string& text)
    {
        test::WriteFile(path, text);
        return ini.Load(path);
    }

    // Must stay above path, whose initializer uses it; members are initialized in the order of
    // declaration.
    test::TempDir dir;
    std::string path = dir / "t.ini";
    CIniFile ini;
};

TEST_F(IniStoreTest, SaveWritesLinesReversedWithCrLfAndDropsComments)
{
    ASSERT_EQ(LoadText("# header\nA: 1\n\n  B :  2  \nC: 3\n"), S_OK);
    ASSERT_EQ(ini.Save(), S_OK);
    EXPECT_EQ(test::ReadFile(path), "C: 3\r\nB: 2\r\nA: 1\r\n");
    // The reload is what turns the order round again. The store held C, B, A and wrote it so;
    // reading that file gives A, B, C in memory, which the next save writes. Saving twice without
    // it would write the same order twice.
    ASSERT_EQ(ini.Load(path), S_OK);
    ASSERT_EQ(ini.Save(), S_OK);
    EXPECT_EQ(test::ReadFile(path), "A: 1\r\nB: 2\r\nC: 3\r\n") << "a second round restores the order";
}

TEST_F(IniStoreTest, DuplicateKeysResolveToTheLaterLine)
{
    ASSERT_EQ(LoadText("K: first\nOther: x\nK: last\n"), S_OK);
    EXPECT_EQ(ini.GetString("K"), "last");

    // Changes the entry nearest the front, which came from the last line with this key, and leaves
    // it in its place. The older duplicate is not touched.
    ini.SetString("K", "changed");
    EXPECT_EQ(EntriesOf(ini), (Entries{{"K", "changed"}, {"Other", "x"}, {"K", "first"}}));

    // With false only the front match goes, so the older value becomes visible again. The third
    // call finds nothing left and returns false.
    EXPECT_TRUE(ini.Remove("K", false));
    EXPECT_EQ(ini.GetString("K"), "first");
    EXPECT_TRUE(ini.Remove("K", false));
    EXPECT_FALSE(ini.Remove("K", false));
}

TEST_F(IniStoreTest, RemoveAllDropsEveryEntryOfTheKey)
{
    ASSERT_EQ(LoadText("K: 1\nA: a\nK: 2\nK: 3\n"), S_OK);
    EXPECT_TRUE(ini.Remove("K", true));
    EXPECT_EQ(EntriesOf(ini), (Entries{{"A", "a"}}));
    EXPECT_FALSE(ini.Remove("K", true));
}

// Step by step: A=1; then A=2, A=1; then B is missing and goes in front; then the first A turns
// from 2 to 4. Add never looks for an existing key, SetString does.
TEST_F(IniStoreTest, AddPrependsAndSetStringAddsOnlyWhenMissing)
{
    ini.Add("A", "1");
    ini.Add("A", "2");
    ini.SetString("B", "3");
    ini.SetString("A", "4");
    EXPECT_EQ(EntriesOf(ini), (Entries{{"B", "3"}, {"A", "4"}, {"A", "1"}}));
}

TEST_F(IniStoreTest, LoadReplacesEarlierEntries)
{
    ini.Add("Old", "x");
    ASSERT_EQ(LoadText("New: y\n"), S_OK);
    EXPECT_EQ(EntriesOf(ini), (Entries{{"New", "y"}}));
}

TEST_F(IniStoreTest, NumbersFormatLikePrintfAndParseLikeAtoiAtof)
{
    struct Case {
        const char* value;
        std::int32_t asInt;
        double asDouble;
    };
    // Both readers take the longest numeric start and give 0 if there is none. They differ for
    // "1e3", where the integer stops at the e, and for "0x10", where only the double reads
    // hexadecimal. Integers out of range are clamped to the 32-bit limits, a case plain atoi
    // leaves undefined.
    const Case cases[] = {
        {"12abc", 12, 12.0},
        {"abc", 0, 0.0},
        {"  -7", -7, -7.0},
        {"+5", 5, 5.0},
        {"3.75x", 3, 3.75},
        {"", 0, 0.0},
        {"99999999999", INT32_MAX, 99999999999.0},
        {"-99999999999", INT32_MIN, -99999999999.0},
        {"- 4", 0, 0.0},
        {"1e3", 1, 1000.0},
        {"0x10", 0, 16.0},
    };
    for (const Case& c : cases) {
        ini.SetString("K", c.value);
        EXPECT_EQ(ini.GetInt("K"), c.asInt) << c.value;
        EXPECT_DOUBLE_EQ(ini.GetDouble("K"), c.asDouble) << c.value;
    }
    EXPECT_EQ(ini.GetInt("Missing"), 0);
    EXPECT_EQ(ini.GetDouble("Missing"), 0.0);
    EXPECT_EQ(ini.GetString("Missing"), "");

    // Six decimals are written and never an exponent, so 2.0000004 loses its last digit on the way
    // into the store.
    const std::pair<double, const char*> doubles[] = {
        {3, "3.000000"}, {-0.5, "-0.500000"}, {1e10, "10000000000.000000"}, {2.0000004, "2.000000"}};
    for (const auto& [x, text] : doubles) {
        ini.SetDouble("D", x);
        EXPECT_EQ(ini.GetString("D"), text);
    }
    ini.SetInt("I", -42);
    EXPECT_EQ(ini.GetString("I"), "-42");
}

TEST_F(IniStoreTest, NumbersIgnoreTheProcessLocale)
{
    // Qt switches the process to the desktop's locale; a decimal comma must
    // never reach the file.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because the string setlocale returns may be overwritten by the next call, and it is
    // needed to switch back.
    const std::string saved = old ? old : "C";
    bool switched = false;
    // Locale names differ between systems, so several are tried. A failed setlocale changes
    // nothing, and the first success ends the search.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_ALL, name)) {
            switched = true;
            break;
        }
    if (!switched)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    ini.SetDouble("D", 2.5);
    ini.SetString("E", "1.25");
    // Both results are taken while the comma locale is active and compared after switching back,
    // so the rest of the process runs in its old locale. A reader that followed the locale would
    // stop at the point in "1.25" and give 1.
    const std::string written = ini.GetString("D");
    const double read = ini.GetDouble("E");
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(written, "2.500000");
    EXPECT_EQ(read, 1.25);
}

class Collector : public CIniVisitor {
public:
    explicit Collector(int stopAfter = -1) : stopAfter_(stopAfter) {}
    bool Visit(const std::string& key, const std::string& value) override
    {
        seen.emplace_back(key, value);
        // Compared after the append, so the entry that stops the walk is itself recorded. The
        // default of -1 never equals a size, which lets the walk run to the end.
        return static_cast<int>(seen.size()) != stopAfter_;
    }
    Entries seen;

private:
    int stopAfter_;
};

TEST_F(IniStoreTest, EnumerateWalksMatchingEntriesInStoreOrder)
{
    ASSERT_EQ(LoadText("E: 1\nX: x\nE: 2\nE: 3\n"), S_OK);
    Collector all;
    EXPECT_TRUE(ini.Enumerate("E", all));
    EXPECT_EQ(all.seen, (Entries{{"E", "3"}, {"E", "2"}, {"E", "1"}}));

    Collector everything;
    // An empty key matches every entry, here the three E and the X.
    EXPECT_TRUE(ini.Enumerate("", everything));
    EXPECT_EQ(everything.seen.size(), 4u);

    Collector two(2);
    // False reports that the visitor ended the walk early.
    EXPECT_FALSE(ini.Enumerate("E", two));
    EXPECT_EQ(two.seen, (Entries{{"E", "3"}, {"E", "2"}}));
}

// ---------------------------------------------------------------------------
// The virtual operations: what Load calls, and that setters reach Add.

class RecordingStore : public CIniFile {
public:
    // The overrides for Clear, Save and Add log first and then forward, so the store still works
    // normally and the list shows the calls in the order they begin.
    void Clear() override
    {
        calls.push_back("Clear");
        CIniFile::Clear();
    }
    HResult Save() override
    {
        calls.push_back("Save");
        return CIniFile::Save();
    }
    void Add(const std::string& key, const std::string& value) override
    {
        calls.push_back("Add " + key);
        CIniFile::Add(key, value);
    }
    // Both keys are missing at this point, so the setters reach the Add override, and its calls
    // follow SetDefaults in the list.
    void SetDefaults() override
    {
        calls.push_back("SetDefaults");
        SetInt("Default", 7);
        SetDouble("Ratio", 0.25);
    }
    std::vector<std::string> calls;
};

// ---------------------------------------------------------------------------
// After a failed load the file as it was goes beside the new one.

TEST_F(IniStoreTest, FirstSaveAfterFailedLoadKeepsTheOriginalBeside)
{
    // Two lines are bad: one has no colon, the other has one but is longer than 2047 characters.
    // The copy must hold both exactly as they were.
    const std::string original = "A: 1\nno colon\n" + std::string(3000, 'k') + ": v\nB: 2\n";
    ASSERT_EQ(LoadText(original), E_FAIL);
    EXPECT_EQ(ini.GetDroppedLines(), 2u);
    ASSERT_EQ(ini.Save(), S_OK);
    EXPECT_EQ(test::ReadFile(path), "B: 2\r\nA: 1\r\n");
    EXPECT_EQ(test::ReadFile(path + ".bad"), original);

    // The file on disk is now the cleaned one. Copying it again at this save would overwrite the
    // only place where the dropped lines survive.
    ini.SetInt("A", 5);
    ASSERT_EQ(ini.Save(), S_OK);
    EXPECT_EQ(test::ReadFile(path + ".bad"), original) << "later saves leave the copy alone";

    ASSERT_EQ(LoadText("C: 3\nbroken again\n"), E_FAIL);
    ASSERT_EQ(ini.Save(), S_OK);
    EXPECT_EQ(test::ReadFile(path + ".bad"), "C: 3\nbroken again\n") << "a new failed load replaces the copy";
}

TEST_F(IniStoreTest, GoodLoadMakesNoCopy)
{
    ASSERT_EQ(LoadText("A: 1\n"), S_OK);
    ASSERT_EQ(ini.Save(), S_OK);
    EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
}

TEST_F(IniStoreTest, SaveWithoutTheCopyReplacesNothing)
{
    const std::string original = "A: 1\nno colon\n";
    ASSERT_EQ(LoadText(original), E_FAIL);
    // A folder under the copy's name blocks the copy. The save must then refuse, because replacing
    // the file would lose the dropped line for good.
    ASSERT_TRUE(std::filesystem::create_directory(path + ".bad"));
    EXPECT_EQ(ini.Save(), E_FAIL);
    EXPECT_EQ(test::ReadFile(path), original);

    // The failed save must not forget that a copy is still due, or this second save would replace
    // the original without one.
    std::filesystem::remove(path + ".bad");
    EXPECT_EQ(ini.Save(), S_OK) << "the copy is tried again at the next save";
    EXPECT_EQ(test::ReadFile(path + ".bad"), original);
}

TEST(IniVirtualOperations, MissingFileIsCreatedWithDefaults)
{
    test::TempDir dir;
    RecordingStore store;
    EXPECT_EQ(store.Load(dir / "new.ini"), S_OK);
    // No Clear appears, as the store is empty. The defaults are in place before Save, which writes
    // Ratio first because it was added last.
    EXPECT_EQ(store.calls, (std::vector<std::string>{"SetDefaults", "Add Default", "Add Ratio", "Save"}));
    EXPECT_EQ(test::ReadFile(dir / "new.ini"), "Ratio: 0.250000\r\nDefault: 7\r\n");
}

TEST(IniVirtualOperations, LoadClearsThroughTheOverrideOnlyWhenThereAreEntries)
{
    test::TempDir dir;
    test::WriteFile(dir / "a.ini", "A: 1\n");
    RecordingStore store;
    ASSERT_EQ(store.Load(dir / "a.ini"), S_OK);
    EXPECT_EQ(store.calls, std::vector<std::string>{}) << "reading does not go through Add";
    // The store now holds A from the first load, which is why Clear is called this time.
    ASSERT_EQ(store.Load(dir / "a.ini"), S_OK);
    EXPECT_EQ(store.calls, std::vector<std::string>{"Clear"});
}

TEST(IniVirtualOperations, MissingFileInUnusableFolderFails)
{
    test::TempDir dir;
    // Nothing can be created below a regular file, so the save of the defaults fails and its error
    // becomes the result of the load.
    test::WriteFile(dir / "file", "x");
    RecordingStore store;
    EXPECT_EQ(store.Load(dir / "file/new.ini"), E_FAIL);
    EXPECT_EQ(store.GetInt("Default"), 7) << "the defaults stay in memory";
}

TEST(IniVirtualOperations, FolderInPlaceOfTheFileCountsAsMissing)
{
    test::TempDir dir;
    const std::string folder = dir / "Preferences.ini";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    RecordingStore store;
    EXPECT_EQ(store.Load(folder), E_FAIL) << "defaults set, but the save cannot replace a folder";
    EXPECT_EQ(store.calls.front(), "SetDefaults");
}

} // namespace
} // namespace korvo
