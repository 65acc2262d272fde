#pragma once

namespace korvo::MainMessages {

// The main window's messages; every one has the caption "Error".
inline constexpr const char* kCaption = "Error";
inline constexpr const char* kRadioHeld = "Korvo is already running.";
inline constexpr const char* kCloseRefused = "Close not allowed during event or recording.";
inline constexpr const char* kRecordingFailed = "Unknown Error.\nUnable to start recording.";
inline constexpr const char* kInvalidMusicFolder = "MyMusic directory is an invalid location.";
inline constexpr const char* kDisconnected = "Korvo disconnected.  Please reconnect ASAP.";
inline constexpr const char* kDisconnectedStatus = "Korvo Disconnected...";
inline constexpr const char* kEventFailed =
    "Unable to initialize radio for scheduled event.\nCheck that radio is properly connected.";
inline constexpr const char* kPresetNameShortened =
    "The preset name was too long to keep; it was shortened to 64 characters.";
// Shown by a second copy of the program, captioned with its own name.
inline constexpr const char* kAlreadyRunning = "Korvo already running.";

} // namespace korvo::MainMessages
