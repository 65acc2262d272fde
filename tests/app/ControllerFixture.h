#pragma once

#include "app/RadioController.h"
#include "platform/OneShotTimer.h"
#include "platform/QueueUiDispatcher.h"
#include "sim/SimDeviceWatcher.h"
#include "sim/SimHidTransport.h"
#include "sim/SimMediaFactory.h"
#include "sim/SimReceiver.h"
#include "tests/device/RadioTestSupport.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <memory>

namespace korvo::test {

// A controller on the simulated receiver (HID and audio, faster than real
// time) with its own data, runtime, cache and music folders.
class ControllerFixture : public ::testing::Test {
protected:
    // Runs after the members are built, so the controller already exists here, though it has not
    // been opened.
    void SetUp() override { CUsbRadio::ResetAnnouncedFlags(); }

    void TearDown() override
    {
        if (controller) {
            controller->Close();
            // Drained between Close() and the reset, so that work still queued runs while the
            // controller exists.
            ui->drain();
            controller.reset();
        }
    }

    std::unique_ptr<CRadioController> MakeController()
    {
        ControllerSeams seams;
        seams.radio = UsbRadioSeams{std::make_shared<sim::SimHidTransport>(receiver),
                                    std::make_shared<sim::SimDeviceWatcher>(receiver, ui), ui};
        seams.media = media;
        seams.pluginFolders = {KORVO_PLUGIN_DIR};
        if (coalesceSaves)
            seams.saveTimer = saveTimer;
        auto made = std::make_unique<CRadioController>(std::move(seams));
        made->SetNotifyWindow(ui.get());
        return made;
    }

    // Lets `seconds` more audio reach the listener.
    bool Hear(double seconds)
    {
        auto& listener = media->Listener();
        // Counted from what has been heard so far, so each call waits for new audio: 0.2 asks for
        // a fifth of kRate more frames.
        const auto target =
            listener.FramesHeard() + static_cast<std::uint64_t>(seconds * sim::ListenerSink::kRate);
        const bool heard =
            listener.WaitForFrames(target, std::chrono::seconds(30)); // a bound for a stuck pipeline
        ui->drain();
        return heard;
    }

    // Set by a suite's SetUpTestSuite (and cleared by its TearDownTestSuite):
    // its controllers put off their settings writes until the test fires
    // saveTimer, as the programs' do; otherwise every change is written at once.
    inline static bool coalesceSaves = false;

    std::string PreferencesPath() const { return home / "config/Belmarc/Korvo/Preferences.ini"; }

    TempDir home;
    ScopedEnv config{"XDG_CONFIG_HOME", home / "config"};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", home.path()};
    ScopedEnv cache{"XDG_CACHE_HOME", home / "cache"};
    ScopedEnv homeEnv{"HOME", home.path()};
    std::shared_ptr<QueueUiDispatcher> ui = std::make_shared<QueueUiDispatcher>();
    std::shared_ptr<sim::SimReceiver> receiver = std::make_shared<sim::SimReceiver>();
    std::shared_ptr<sim::SimMediaFactory> media = std::make_shared<sim::SimMediaFactory>(
        *receiver->tuning(), sim::SimAudioSource::Options{false, 0.5, 0.01});
    std::shared_ptr<ManualOneShotTimer> saveTimer = std::make_shared<ManualOneShotTimer>();
    std::unique_ptr<CRadioController> controller = MakeController();
    Recorder recorder;
};

} // namespace korvo::test
