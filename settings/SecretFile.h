#pragma once

#include <optional>
#include <string>

namespace korvo {

// The Icecast source password, kept apart from Preferences.ini in
// $XDG_CONFIG_HOME/Belmarc/Korvo/IcecastPassword, a file only its owner can
// read or write (mode 0600, whatever the umask). Replaced whole (a reader
// sees the old or the new password), never logged.
std::optional<std::string> IcecastPasswordPath();
// False (the old file untouched) when it cannot be written.
bool SaveIcecastPassword(const std::string& password);
// None without a file, or when others could read it: such a file is not
// trusted to hold a secret.
std::optional<std::string> LoadIcecastPassword();
bool ForgetIcecastPassword();

} // namespace korvo
