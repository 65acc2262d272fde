/*
 * Checks the path from an accepted Preferences dialog to a running controller: the test opens
 * radio and audio, sets a volume, runs the command with a scripted answer and reads the state back
 * from the controller.
 */
#include "settings/UiState.h"
#include "tests/app/ControllerFixture.h"
#include "tests/support/ScriptedPrompter.h"
#include "ui/panels/PreferencesCommand.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

// The Preferences command on the radio controller and the simulated
// receiver: the choices reach the engine and radio and audio come back.
class PreferencesControllerTest : public test::ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        ASSERT_GE(uiState.LoadUiState(), 0);
        controller->GetPreferences()->SetMyMusicDir(home / "Music");
    }

    CUiState uiState;
    test::ScriptedPrompter prompter;
    // Bound while the fixture is constructed, so the controller must already exist before SetUp
    // runs.
    CControllerPreferencesHost host{*controller};
};

TEST_F(PreferencesControllerTest, RadioAndAudioReopenWithTheVolumeKeptAndTheNewPort)
{
    ASSERT_EQ(controller->OpenEx(true), S_OK);
    ASSERT_EQ(controller->SetVolume(-20), S_OK);
    int updates = 0;
    PreferencesCommandHooks hooks;
    hooks.showDialog = [](PreferencesFields& fields) {
        fields.broadcastPort = 2500;
        fields.instantRecordSource = 0;
        return true;
    };
    hooks.updateControlStates = [&] { ++updates; };
    CPreferencesCommand command(*controller->GetPreferences(), uiState, host, prompter, hooks);
    ASSERT_TRUE(command.Run());
    // Work queued for the UI has to run before the checks can see its effects.
    ui->drain();

    EXPECT_TRUE(controller->IsConnected());
    std::int32_t volume = 0;
    ASSERT_EQ(controller->GetVolume(volume), S_OK);
    EXPECT_EQ(volume, -20);
    // The restored volume must also be the remembered one, not the value from the time the engine
    // was closed.
    EXPECT_EQ(controller->GetPreferences()->GetLastVol(), -20);
    EXPECT_EQ(controller->GetPreferences()->GetBroadcastPort(), 2500);
    EXPECT_FALSE(controller->GetRecordFromTimeShift());
    EXPECT_EQ(updates, 1);
}

} // namespace
} // namespace korvo
