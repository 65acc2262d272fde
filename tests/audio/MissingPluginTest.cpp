// Without the CircBuf plug-in file, time shift fails as a missing filter
// does and everything else keeps working.
#include "tests/audio/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace korvo::test {
namespace {

class MissingPluginTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        MakeEngine(folder_.path());
    }
    TempDir folder_; // no plug-ins in it
};

TEST_F(MissingPluginTest, TimeShiftInTheListeningBranchFailsAndTurningItOffRestoresListening)
{
    ASSERT_EQ(engine_->Initialize(), S_OK);
    ASSERT_TRUE(Hear(0.2));

    EXPECT_LT(engine_->SetTimeShift(true), 0);
    EXPECT_TRUE(engine_->IsTimeShiftOn());
    EXPECT_TRUE(engine_->IsMainGraphBuilt()); // source and tee, no listening branch
    GstElement* tee = Find(CAudioEngine::kTeeName);
    EXPECT_NE(tee, nullptr);
    if (tee)
        gst_object_unref(tee);
    EXPECT_EQ(Find(CAudioEngine::kRendererName), nullptr);
    EXPECT_EQ(engine_->Pause(true), S_OK); // nothing to pause: harmless
    EXPECT_EQ(engine_->GetPositionPercent(), 0.0);

    EXPECT_EQ(engine_->SetTimeShift(false), S_OK);
    ASSERT_TRUE(Hear(0.3));
    EXPECT_GT(Tone(kHomeHz), 0.3);
}

TEST_F(MissingPluginTest, TimeShiftBeforeTheTeeLeavesNoTeeAndARestartWithoutItWorks)
{
    ASSERT_EQ(engine_->SetRecordFromTimeShift(true), S_OK);
    ASSERT_EQ(engine_->Initialize(), S_OK);
    ASSERT_TRUE(Hear(0.2));

    EXPECT_LT(engine_->SetTimeShift(true), 0);
    EXPECT_FALSE(engine_->IsMainGraphBuilt());
    EXPECT_EQ(Find(CAudioEngine::kTeeName), nullptr);
    EXPECT_EQ(Find(CAudioEngine::kRendererName), nullptr);
    ui_.drain();
    EXPECT_TRUE(engine_->LastGraphError().empty()); // nothing ran half-built

    // Turning it off rebuilds the graph that the failed build left behind.
    EXPECT_EQ(engine_->SetTimeShift(false), S_OK);
    ASSERT_TRUE(Hear(0.3));

    engine_->Shutdown();
    ASSERT_EQ(engine_->SetTimeShift(true), S_OK); // no graph: stored only
    EXPECT_LT(engine_->Initialize(), 0);
    engine_->Shutdown();
    ASSERT_EQ(engine_->SetTimeShift(false), S_OK);
    ASSERT_EQ(engine_->Initialize(), S_OK);
    ASSERT_TRUE(Hear(0.3));
    EXPECT_GT(Tone(kHomeHz), 0.3);
}

} // namespace
} // namespace korvo::test
