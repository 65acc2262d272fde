#pragma once

#include <optional>
#include <string>

namespace korvo {

// The Icecast source password, never in Preferences.ini. Where a Secret
// Service answers on the session bus it is an item of the desktop's keyring;
// otherwise it is the private file of settings/SecretFile.h. The choice is
// made at each call, so a keyring that appears later is used from then on:
// a password the file held before moves into it (and the file goes) the
// first time it is read there.
std::optional<std::string> LoadIcecastPassword();
// False when neither the keyring nor the file took it.
bool SaveIcecastPassword(const std::string& password);
// Removes it from both places.
bool ForgetIcecastPassword();

} // namespace korvo
