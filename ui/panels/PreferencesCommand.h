#pragma once

#include "platform/Band.h"
#include "ui/panels/PreferencesFields.h"

#include <cstdint>
#include <functional>
#include <string>

namespace korvo {

class CPreferences;
class CUiState;
class CRadioController;
class Prompter;

// What the Preferences command needs of the radio controller and its audio
// engine. CControllerPreferencesHost puts the controller behind it; tests
// record the calls.
class IPreferencesHost {
public:
    virtual ~IPreferencesHost() = default;
    virtual std::int32_t GetVolume() = 0;
    virtual void SetVolume(std::int32_t volume) = 0; // through the controller: stored too
    virtual void Close() = 0;
    virtual void Open() = 0; // with the state held in memory
    virtual Band GetBand() = 0;
    virtual void SetBroadcastPort(int port) = 0;
    virtual void SetRecordFromTimeShift(bool on) = 0;
    virtual void SetTimeShiftQuality(int quality) = 0;
    virtual void SetTimeShiftBufferSize(unsigned units1024) = 0;
    virtual void SetTimeShift(bool on) = 0;
};

class CControllerPreferencesHost final : public IPreferencesHost {
public:
    explicit CControllerPreferencesHost(CRadioController& controller) : controller_(controller) {}
    std::int32_t GetVolume() override;
    void SetVolume(std::int32_t volume) override;
    void Close() override;
    void Open() override;
    Band GetBand() override;
    void SetBroadcastPort(int port) override;
    void SetRecordFromTimeShift(bool on) override;
    void SetTimeShiftQuality(int quality) override;
    void SetTimeShiftBufferSize(unsigned units1024) override;
    void SetTimeShift(bool on) override;

private:
    CRadioController& controller_;
};

// The window's side of the command.
struct PreferencesCommandHooks {
    // Shows the preferences dialog over `fields` (kept between showings);
    // true on OK.
    std::function<bool(PreferencesFields&)> showDialog;
    // Paints every existing window in the colour scheme again.
    std::function<void(int scheme)> applyColorScheme;
    // The FM tuning slider and display follow the new frequency choice.
    std::function<void()> updateTuningDisplay;
    std::function<void()> updateControlStates;
};

inline constexpr char kInvalidMusicFolderMessage[] = "MyMusic directory is an invalid location.";

// A music folder the program can record into: an existing writable folder,
// or a missing one that could be created. False for anything else.
bool PrepareMusicFolder(const std::string& path);

// The main window's Preferences command: shows the dialog until it is
// cancelled or accepted with a usable music folder, then closes radio and
// audio, stores and applies the choices and opens them again, keeping the
// volume.
class CPreferencesCommand {
public:
    CPreferencesCommand(CPreferences& preferences, CUiState& uiState, IPreferencesHost& host,
                        Prompter& prompter, PreferencesCommandHooks hooks);

    // True when the choices were applied.
    bool Run();

    // The dialog's fields as the settings give them.
    PreferencesFields LoadFields();
    // Everything after a valid OK, in order.
    void Apply(const PreferencesFields& fields);

private:
    void Store(const PreferencesFields& fields);

    CPreferences& preferences_;
    CUiState& uiState_;
    IPreferencesHost& host_;
    Prompter& prompter_;
    PreferencesCommandHooks hooks_;
};

} // namespace korvo
