// Without the CircBuf plug-in file, time shift fails as a missing filter
// does and everything else keeps working; without the equaliser's element
// the radio plays unequalised.
#include "audio/EqualizerElement.h"
#include "audio/PluginRegistry.h"
#include "circbuf/CircBufFactory.h"
#include "tests/audio/EngineFixture.h"
#include "tests/support/TempDir.h"
#include "wavwriter/PcmDestFactory.h"

#include <gst/gst.h>
#include <string>
#include <vector>

namespace korvo::test {
namespace {

// Runs the audio engine and the plug-in registry with a filter file or element taken away, and
// checks both the reported failure and the sound that is still heard. The fixture gives the engine
// an empty folder to search, so its tests can switch time shift on, look at what is left of the
// graph, and switch it off again. The plain tests call the registry directly or build their own
// engine. GStreamer's registry is shared by the whole process, so what one test loads or removes
// stays so for tests that run after it.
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

    // A negative result means failure, yet the setting stays on: it records what was asked for,
    // not what was built, so the caller has to turn it off to get sound back.
    EXPECT_LT(engine_->SetTimeShift(true), 0);
    EXPECT_TRUE(engine_->IsTimeShiftOn());
    EXPECT_TRUE(engine_->IsMainGraphBuilt()); // source and tee, no listening branch
    // Find hands over a reference, so an element that was found must be released.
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
    // With this setting the time-shift filter belongs before the tee, so its failure leaves no tee
    // at all, unlike in the test above, where just the listening branch is lost.
    ASSERT_EQ(engine_->SetRecordFromTimeShift(true), S_OK);
    ASSERT_EQ(engine_->Initialize(), S_OK);
    ASSERT_TRUE(Hear(0.2));

    EXPECT_LT(engine_->SetTimeShift(true), 0);
    EXPECT_FALSE(engine_->IsMainGraphBuilt());
    EXPECT_EQ(Find(CAudioEngine::kTeeName), nullptr);
    EXPECT_EQ(Find(CAudioEngine::kRendererName), nullptr);
    // Work queued for the UI runs first, so that an error still waiting there could not be missed
    // by the check.
    ui_.drain();
    EXPECT_TRUE(engine_->LastGraphError().empty()); // nothing ran half-built

    // Turning it off rebuilds the graph that the failed build left behind.
    EXPECT_EQ(engine_->SetTimeShift(false), S_OK);
    ASSERT_TRUE(Hear(0.3));

    engine_->Shutdown();
    // With no graph to build, the missing filter cannot show yet; the failure comes from
    // Initialize.
    ASSERT_EQ(engine_->SetTimeShift(true), S_OK); // no graph: stored only
    EXPECT_LT(engine_->Initialize(), 0);
    engine_->Shutdown();
    ASSERT_EQ(engine_->SetTimeShift(false), S_OK);
    ASSERT_EQ(engine_->Initialize(), S_OK);
    ASSERT_TRUE(Hear(0.3));
    EXPECT_GT(Tone(kHomeHz), 0.3);
}

// Keeps the warnings of the plug-in registry while it lives.
class PluginWarnings {
public:
    // The handler keeps the address of this object, so the object must stay where it is until the
    // destructor removes the handler.
    PluginWarnings()
        : handler_(g_log_set_handler(kPluginLogDomain, G_LOG_LEVEL_WARNING, &PluginWarnings::Keep, this))
    {
    }
    ~PluginWarnings() { g_log_remove_handler(kPluginLogDomain, handler_); }
    const std::vector<std::string>& messages() const { return messages_; }

private:
    // GLib calls a plain function, so the object comes back through the user-data pointer.
    static void Keep(const gchar*, GLogLevelFlags, const gchar* message, gpointer self)
    {
        static_cast<PluginWarnings*>(self)->messages_.emplace_back(message);
    }
    guint handler_;
    std::vector<std::string> messages_;
};

TEST(PluginRegistryTest, AFileThatDoesNotLoadIsLoggedWithItsPathAndReason)
{
    ASSERT_TRUE(gst_init_check(nullptr, nullptr, nullptr));
    TempDir broken;
    TempDir empty;
    const std::string junk = broken / circbuf::kPluginFileName;
    WriteFile(junk, "not a plug-in");
    GError* error = nullptr;
    // Loading the junk file directly first yields GStreamer's own reason, so the test need not fix
    // its wording.
    ASSERT_EQ(gst_plugin_load_file(junk.c_str(), &error), nullptr);
    ASSERT_NE(error, nullptr);
    const std::string reason = error->message;
    g_error_free(error);

    PluginWarnings warnings;
    EXPECT_FALSE(RegisterFilterPlugin({broken.path(), empty.path()}, circbuf::kPluginFileName));
    // One warning is for the file that failed to load, and a last one names both paths tried. The
    // empty folder gets no warning of its own.
    ASSERT_EQ(warnings.messages().size(), 2u);
    const std::string& failed = warnings.messages()[0];
    EXPECT_NE(failed.find(junk), std::string::npos) << failed;
    EXPECT_NE(failed.find(reason), std::string::npos) << failed;
    const std::string& tried = warnings.messages()[1];
    EXPECT_NE(tried.find(junk), std::string::npos) << tried;
    EXPECT_NE(tried.find(empty / circbuf::kPluginFileName), std::string::npos) << tried;
}

// The WAV writer, so that the time-shift plug-in stays missing in this process.
TEST(PluginRegistryTest, APluginFoundAfterMissingFoldersLoadsWithoutWarnings)
{
    TempDir empty;
    PluginWarnings warnings;
    // The folders are tried in order, and one without the file is passed over silently when a
    // later one has it.
    EXPECT_TRUE(RegisterFilterPlugin({empty.path(), KORVO_PLUGIN_DIR}, pcmdest::kPluginFileName));
    EXPECT_TRUE(warnings.messages().empty());
}

TEST(MissingEqualizerTest, TheRadioPlaysUnequalisedWithoutTheElement)
{
    ASSERT_TRUE(RegisterEqualizerElement());
    GstRegistry* registry = gst_registry_get();
    // The lookup returns a reference of its own, so the feature stays valid through its removal
    // and is released afterwards.
    GstPluginFeature* feature = gst_registry_lookup_feature(registry, kEqualizerFactoryName);
    ASSERT_NE(feature, nullptr);
    gst_registry_remove_feature(registry, feature); // for the rest of this process
    gst_object_unref(feature);

    sim::SimTuning tuning;
    auto factory = std::make_shared<sim::SimMediaFactory>(tuning);
    CAudioEngine engine(factory, {KORVO_PLUGIN_DIR});
    // The equaliser is switched on before Initialize, so the graph is built with the element
    // wanted but not available.
    EqualizerSettings bass = WithEqualizerPreset({}, EqualizerPreset::Bass);
    bass.on = true;
    engine.ApplyEqualizer(bass);
    ASSERT_EQ(engine.Initialize(), S_OK);
    auto& listener = factory->Listener();
    // The wait counts from the frames already heard; at 44.1 kHz, 13230 more are 0.3 s, enough to
    // fill the 4410 frames measured next.
    ASSERT_TRUE(listener.WaitForFrames(listener.FramesHeard() + 13230, std::chrono::seconds(30)));
    EXPECT_GT(listener.ToneLevel(0, 660.0, 4410), 0.3);
    // With no element to adjust, the engine must still report that it has settled.
    EXPECT_TRUE(engine.IsEqualizerSettled());
    engine.Shutdown();
}

} // namespace
} // namespace korvo::test
