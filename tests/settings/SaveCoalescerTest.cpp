// Coalesced settings writes: a burst of changes costs one write, at most a
// second after the first of them, and Flush makes the file current at once.

#include "settings/SaveCoalescer.h"

#include "platform/OneShotTimer.h"
#include "settings/AtomicFile.h"
#include "settings/Preferences.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

using test::ScopedEnv;
using test::TempDir;

class SaveCoalescerTest : public ::testing::Test {
protected:
    ManualOneShotTimer timer;
    int writes = 0;
    CSaveCoalescer saves{[this] {
                             ++writes;
                             return S_OK;
                         },
                         &timer};
};

TEST_F(SaveCoalescerTest, ABurstOfChangesIsWrittenOnceWhenTheTimerFires)
{
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(saves.Changed(), S_OK);
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(saves.Pending());
    EXPECT_EQ(timer.LastMs(), CSaveCoalescer::kDelayMs);
    // Later changes never push the write further off: a crash loses at most
    // the second after the first unsaved change.
    EXPECT_EQ(timer.Starts(), 1);
    ASSERT_TRUE(timer.Fire());
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(saves.Pending());

    saves.Changed(); // the next change starts the next second
    EXPECT_EQ(timer.Starts(), 2);
    ASSERT_TRUE(timer.Fire());
    EXPECT_EQ(writes, 2);
}

TEST_F(SaveCoalescerTest, FlushWritesAPendingChangeOnceAndNothingOtherwise)
{
    EXPECT_EQ(saves.Flush(), S_OK);
    EXPECT_EQ(writes, 0); // nothing changed: no write

    saves.Changed();
    saves.Changed();
    saves.Flush();
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(timer.IsActive()); // the timer's write is not repeated
    saves.Flush();
    EXPECT_EQ(writes, 1);
}

TEST(SaveCoalescerWithoutTimerTest, WritesEveryChangeAtOnceAndHandsBackItsResult)
{
    int writes = 0;
    CSaveCoalescer saves(
        [&writes] {
            ++writes;
            return E_FAIL;
        },
        nullptr);
    EXPECT_EQ(saves.Changed(), E_FAIL);
    EXPECT_EQ(saves.Changed(), E_FAIL);
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(saves.Pending());
}

// The real file: one atomic replace (a sync of the file and one of its
// folder) for a whole burst, in the format a plain save writes.
TEST(SaveCoalescerFileTest, ABurstOfVolumeStepsCostsOneReplaceOfTheSameFile)
{
    TempDir home;
    ScopedEnv config{"XDG_CONFIG_HOME", home.path()};
    CPreferences preferences;
    preferences.LoadPreferences();
    ManualOneShotTimer timer;
    CSaveCoalescer saves([&preferences] { return preferences.Save(); }, &timer);

    const std::uint64_t before = AtomicFileSyncCount();
    for (int volume = -1000; volume < 0; ++volume) {
        preferences.SetLastVol(volume);
        saves.Changed();
    }
    EXPECT_EQ(AtomicFileSyncCount(), before);
    ASSERT_TRUE(timer.Fire());
    EXPECT_EQ(AtomicFileSyncCount() - before, 2u);

    CPreferences reread;
    reread.LoadPreferences();
    EXPECT_EQ(reread.GetLastVol(), -1);
}

} // namespace
} // namespace korvo
