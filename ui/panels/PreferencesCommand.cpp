/*
 * Runs the preferences dialog and carries its result into the stored settings and the running
 * radio. Run loads the fields, shows the dialog until it is cancelled or the music folder can be
 * written to, and then hands the fields to Apply. Apply closes the radio, lets Store write the
 * values, passes the time-shift settings on and opens the radio again. The controller is reached
 * only through the host, whose implementation here mostly forwards each call.
 */
#include "ui/panels/PreferencesCommand.h"

#include "app/Prompter.h"
#include "app/RadioController.h"
#include "platform/PathStatus.h"
#include "settings/Preferences.h"
#include "settings/SecretFile.h"
#include "settings/UiState.h"
#include "ui/panels/PreferencesRules.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace korvo {

// --- The controller behind the command ----------------------------------

std::int32_t CControllerPreferencesHost::GetVolume()
{
    std::int32_t volume = 0;
    // When the controller cannot tell its volume, the last one in the preferences stands in, so
    // Apply still has a value to restore.
    if (Failed(controller_.GetVolume(volume)))
        volume = controller_.GetPreferences()->GetLastVol();
    return volume;
}

void CControllerPreferencesHost::SetVolume(std::int32_t volume)
{
    controller_.SetVolume(volume);
}
void CControllerPreferencesHost::Close()
{
    controller_.Close();
}
void CControllerPreferencesHost::Open()
{
    controller_.Open();
}
Band CControllerPreferencesHost::GetBand()
{
    return controller_.GetBand();
}

void CControllerPreferencesHost::SetBroadcastPort(int port)
{
    controller_.SetBroadcastPort(static_cast<std::uint32_t>(port));
}

void CControllerPreferencesHost::SetRecordFromTimeShift(bool on)
{
    controller_.SetRecordFromTimeShift(on);
}
void CControllerPreferencesHost::SetTimeShiftQuality(int quality)
{
    controller_.SetTimeShiftQuality(quality);
}

void CControllerPreferencesHost::SetTimeShiftBufferSize(unsigned units1024)
{
    controller_.SetTimeShiftBufferSize(units1024);
}

void CControllerPreferencesHost::SetTimeShift(bool on)
{
    controller_.SetTimeShift(on);
}

// --- The command ---------------------------------------------------------

bool PrepareMusicFolder(const std::string& path)
{
    // An empty path is refused before the file system is asked.
    if (path.empty())
        return false;
    if (GetFolderStatus(path) == kPathMissing) {
        std::error_code error;
        // With an error code the call reports failure without throwing. The code is not looked at,
        // because the status asked for below decides either way, also for a folder that already
        // existed.
        std::filesystem::create_directories(path, error);
    }
    return GetFolderStatus(path) == kPathWritable;
}

CPreferencesCommand::CPreferencesCommand(CPreferences& preferences, CUiState& uiState, IPreferencesHost& host,
                                         Prompter& prompter, PreferencesCommandHooks hooks)
    : preferences_(preferences), uiState_(uiState), host_(host), prompter_(prompter), hooks_(std::move(hooks))
{
}

bool CPreferencesCommand::Run()
{
    PreferencesFields fields = LoadFields();
    // The same fields go back into the dialog, so a refused folder keeps
    // everything the person entered.
    for (;;) {
        // Without a dialog hook the command ends as if cancelled. Nothing has been stored by then,
        // so cancelling needs no undoing.
        if (!hooks_.showDialog || !hooks_.showDialog(fields))
            return false;
        if (PrepareMusicFolder(fields.musicFolder))
            break;
        prompter_.ShowMessage(kInvalidMusicFolderMessage, "Error", MessageButtons::Ok,
                              MessageIcon::Exclamation);
    }
    Apply(fields);
    return true;
}

PreferencesFields CPreferencesCommand::LoadFields()
{
    PreferencesFields fields;
    fields.useTimeShift = uiState_.GetTimeShiftRecord();
    fields.audioQuality = kBestAudioQuality;
    fields.bufferMinutes = preferences_.GetTimeShiftBufferSize();
    fields.musicFolder = preferences_.GetMyMusicDir();
    fields.broadcastPort = preferences_.GetBroadcastPort();
    fields.fmFrequencies = preferences_.GetFMFreqPref();
    fields.largeGui = uiState_.GetLargeGUI();
    fields.location = preferences_.GetInstRecordLoc();
    fields.format = preferences_.GetInstRecordFmt();
    fields.colorScheme = preferences_.GetBkColor();
    fields.instantRecordSource = 0;
    fields.icecastUrl = preferences_.GetIcecastUrl();
    // The dialog learns only whether a password is stored, not the password itself.
    fields.icecastPasswordStored = LoadIcecastPassword().has_value();
    return fields;
}

void CPreferencesCommand::Apply(const PreferencesFields& fields)
{
    // Closing radio and audio resets the engine's volume; it comes back at
    // the end.
    const std::int32_t volume = host_.GetVolume();
    // The volume must be read before this call, and the settings below are applied while the radio
    // is closed.
    host_.Close();
    Store(fields);
    if (hooks_.applyColorScheme)
        hooks_.applyColorScheme(fields.colorScheme);
    // The display is refreshed after Store, so it can pick up the new FM frequency preference; on
    // other bands it is left alone.
    if (IsFmBand(host_.GetBand()) && hooks_.updateTuningDisplay)
        hooks_.updateTuningDisplay();
    uiState_.SetLargeGUI(fields.largeGui);
    uiState_.Save();
    preferences_.Save();
    host_.SetTimeShiftQuality(fields.audioQuality);
    // The buffer size depends on both the minutes and the quality. Both settings are in place
    // before time shift is switched on or off.
    host_.SetTimeShiftBufferSize(TimeShiftBufferUnitsFor(fields.bufferMinutes, fields.audioQuality));
    host_.SetTimeShift(fields.useTimeShift);
    host_.Open();
    // Comes after Open, or the reset caused by closing would remain.
    host_.SetVolume(volume);
    if (hooks_.updateControlStates)
        hooks_.updateControlStates();
}

void CPreferencesCommand::Store(const PreferencesFields& fields)
{
    preferences_.SetMyMusicDir(fields.musicFolder);
    uiState_.SetTimeShiftRecord(fields.useTimeShift);
    preferences_.SetTimeShiftBufferSize(fields.bufferMinutes);
    preferences_.SetTimeShiftCompressionQuality(fields.audioQuality);
    preferences_.SetBroadcastPort(fields.broadcastPort);
    // The port goes to the preferences for the next start and to the controller for this one.
    host_.SetBroadcastPort(fields.broadcastPort);
    preferences_.SetFMFreqPref(fields.fmFrequencies);
    preferences_.SetInstRecordFmt(fields.format);
    preferences_.SetInstRecordLoc(fields.location);
    preferences_.SetBkColor(fields.colorScheme);
    preferences_.SetInstRecSrc(fields.instantRecordSource);
    // Only source 1 records from the time-shift buffer; any other value turns that off.
    host_.SetRecordFromTimeShift(fields.instantRecordSource == 1);
    // Only a relay that is or was set up leaves a key behind.
    if (!fields.icecastUrl.empty() || !preferences_.GetIcecastUrl().empty())
        preferences_.SetIcecastUrl(fields.icecastUrl);
    // An empty password means it was left untouched, since LoadFields does not fill it in, so the
    // stored one stays. Clearing the field therefore does not remove a password.
    if (!fields.icecastPassword.empty())
        SaveIcecastPassword(fields.icecastPassword);
}

} // namespace korvo
