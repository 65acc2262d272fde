/*
 * Pins down how a value such as (200, 100, 65) becomes a tree of leaves and lists, odd and broken
 * input included. Render writes a tree as one string, so a table can state the expected result
 * beside each input, and Depth measures the nesting. The tests after the table read items by index
 * and push the limits on item length and depth. Many rows record behaviour that looks strange, and
 * a change to the parser has to keep it.
 */
#include "settings/IniTuple.h"

#include <gtest/gtest.h>
#include <string>

namespace korvo {
namespace {

// Renders a tree compactly: a leaf as <text>, a list as [item|item].
std::string Render(const CIniTuple& t)
{
    // The marks keep similar results apart: an empty leaf gives <>, an empty list gives [], and
    // blanks at the edge of a text stay visible.
    if (!t.IsList())
        return "<" + t.GetText() + ">";
    std::string out = "[";
    for (std::size_t i = 0; i < t.GetItems().size(); ++i)
        out += (i ? "|" : "") + Render(t.GetItems()[i]);
    return out + "]";
}

// A leaf has no items and counts as 1, so ((1)) has depth 3.
int Depth(const CIniTuple& t)
{
    int deepest = 0;
    for (const CIniTuple& item : t.GetItems())
        deepest = std::max(deepest, Depth(item));
    return deepest + 1;
}

struct TupleCase {
    const char* name;
    std::string value;
    std::string tree;
};

// Makes GoogleTest print the case name instead of the raw struct.
void PrintTo(const TupleCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniTupleParse : public ::testing::TestWithParam<TupleCase> {};

TEST_P(IniTupleParse, BuildsTheTree)
{
    EXPECT_EQ(Render(CIniTuple(GetParam().value)), GetParam().tree);
}

// A nested group ends its item by itself, so the comma in "((1, 2), 3)" closes a further, empty
// item and 3 moves to index 2. The last character of a list is dropped without a look at it: "(1,
// 2" loses the 2, and the blank that remains makes no item. In a flat list quotes vanish and
// shield commas, so a"b, c"d becomes the single item ab, cd.
INSTANTIATE_TEST_SUITE_P(
    Quirks, IniTupleParse,
    ::testing::Values(TupleCase{"LeafKeepsTextUntrimmed", "  plain text  ", "<  plain text  >"},
                      TupleCase{"EmptyIsLeaf", "", "<>"}, TupleCase{"EmptyList", "()", "[]"},
                      TupleCase{"LoneParenthesis", "(", "[]"},
                      TupleCase{"FlatNumbers", "(200, 100, 65)", "[<200>|<100>|<65>]"},
                      TupleCase{"LeadingBlanksSkippedTrailingKept", "  ( 1 ,2 , 3 )  ", "[<1 >|<2 >|<3>]"},
                      TupleCase{"CommaAfterGroupMakesEmptyItem", "((1, 2), 3)", "[[<1>|<2>]|<>|<3>]"},
                      TupleCase{"GroupsSideBySide", "((1, 2) (3, 4) )", "[[<1>|<2>]|[<3>|<4>]]"},
                      TupleCase{"PresetList", "((0, 90500, FM, \"News, (live)\") (3, 580, AM, \"Talk\") )",
                                "[[<0>|<90500>|<FM>|<News, (live)>]|[<3>|<580>|<AM>|<Talk>]]"},
                      TupleCase{"QuotedKeepsInnerBlanks", "((\"Good\", \" 64 kbps, 44 kHz\") )",
                                "[[<Good>|< 64 kbps, 44 kHz>]]"},
                      TupleCase{"QuotedCommaAndOpenParenthesisInFlatList", "(\"a, (b\")", "[<a, (b>]"},
                      // Inside a group the quote is an ordinary character and the open
                      // parenthesis counts, so the group never closes: one item to the end.
                      TupleCase{"SameQuotedTextInsideGroupRunsToEnd", "((\"a, (b\"), 5)", "[[<a, (b),>]]"},
                      TupleCase{"QuotesJoinPieces", "(a\"b, c\"d, e)", "[<ab, cd>|<e>]"},
                      TupleCase{"UnclosedQuoteRunsToEnd", "(\"abc, def)", "[<abc, def>]"},
                      TupleCase{"LastCharacterDroppedWhateverItIs", "(1, 2", "[<1>]"},
                      TupleCase{"TextAfterCloseIsCut", "(a) b", "[<a)>]"},
                      TupleCase{"StrayCloseSwallowsCommas", "(a), b, c)", "[<a), b, c>]"},
                      TupleCase{"TrailingCommaMakesNoItem", "(1, 2,)", "[<1>|<2>]"},
                      TupleCase{"NestedDeeply", "((((1))))", "[[[[<1>]]]]"},
                      TupleCase{"BareNumberIsLeaf", "580", "<580>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniTupleAccess, GetIntAtAndGetStringAt)
{
    // Four items from only two commas outside the inner group: 12abc, the list, "x " with its
    // trailing blank, and -3. The group ends its own item, so x needs no comma before it.
    const CIniTuple t("(12abc, (1, 2) x , -3)");
    int n = 99;
    EXPECT_TRUE(t.GetIntAt(0, n));
    EXPECT_EQ(n, 12);
    EXPECT_TRUE(t.GetIntAt(1, n));
    EXPECT_EQ(n, 0) << "a nested list reads as 0";
    EXPECT_TRUE(t.GetIntAt(3, n));
    EXPECT_EQ(n, -3);

    n = 99;
    // One past the end and a negative index both return false and must not write to n.
    EXPECT_FALSE(t.GetIntAt(4, n));
    EXPECT_FALSE(t.GetIntAt(-1, n));
    EXPECT_EQ(n, 99) << "untouched when absent";

    std::string s = "keep";
    EXPECT_TRUE(t.GetStringAt(2, s));
    EXPECT_EQ(s, "x ");
    EXPECT_TRUE(t.GetStringAt(1, s));
    // A nested list has no text of its own, so the call succeeds and overwrites "keep" with an
    // empty string. An absent item, tested next, leaves the string alone.
    EXPECT_EQ(s, "");
    s = "keep";
    EXPECT_FALSE(t.GetStringAt(9, s));
    EXPECT_EQ(s, "keep");

    ASSERT_NE(t.GetItem(1), nullptr);
    EXPECT_EQ(Render(*t.GetItem(1)), "[<1>|<2>]");
    EXPECT_EQ(t.GetItem(4), nullptr);

    const CIniTuple leaf("580");
    EXPECT_FALSE(leaf.GetIntAt(0, n)) << "a bare value has no items";
}

TEST(IniTupleLimits, LongItemsAreCutAndTheNextItemStillReads)
{
    const std::string longItem(1500, 'x');
    // Text beyond the limit is skipped up to the comma instead of spilling into a new item, so 7
    // stays at index 1. The quoted item at the end is cut at the same length.
    const CIniTuple t("(" + longItem + ", 7, \"" + longItem + "\")");
    ASSERT_EQ(t.GetItems().size(), 3u);
    EXPECT_EQ(t.GetItems()[0].GetText(), std::string(CIniTuple::kMaxItemLength, 'x'));
    int n = 0;
    EXPECT_TRUE(t.GetIntAt(1, n));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(t.GetItems()[2].GetText().size(), CIniTuple::kMaxItemLength);
}

TEST(IniTupleLimits, DeepNestingIsBoundedByTheItemLimit)
{
    // Nesting this deep could exhaust the stack if each parenthesis led to one more level of
    // recursion. The cut of the item text keeps the depth small.
    const std::string open(200000, '(');
    const CIniTuple unclosed(open);
    EXPECT_LE(Depth(unclosed), 520);
    // The cut falls within the opening parentheses, long before the 1, so closing them all makes
    // no difference to the bound.
    const CIniTuple balanced(open + "1" + std::string(200000, ')'));
    EXPECT_LE(Depth(balanced), 520);
}

} // namespace
} // namespace korvo
