#pragma once

#include <optional>
#include <string>

namespace korvo {

// Per-user folders of the XDG base-directory and user-dirs conventions.
// None of these create anything except GetRuntimeFolder's fallback and
// GetDataFilePath (which creates company and product folders as needed).

std::string GetHomeFolder();
std::string GetConfigFolder();    // $XDG_CONFIG_HOME or ~/.config
std::string GetCacheFolder();     // $XDG_CACHE_HOME or ~/.cache
std::string GetMusicFolder();     // XDG_MUSIC_DIR or ~/Music
std::string GetDesktopFolder();   // XDG_DESKTOP_DIR or ~/Desktop
std::string GetDocumentsFolder(); // XDG_DOCUMENTS_DIR or ~/Documents
std::string GetTempFolder();      // $TMPDIR or /tmp
// $XDG_RUNTIME_DIR, else /tmp/korvo-<uid> (created private to the user).
std::string GetRuntimeFolder();

// <config folder>/<company>/<product>/<fileName>. Each missing folder is
// created; a folder that is not a folder, is read-only or cannot be created
// gives none. The file itself is not looked at.
std::optional<std::string> GetDataFilePath(const std::string& company, const std::string& product,
                                           const std::string& fileName);

// Reads one entry (e.g. "XDG_MUSIC_DIR") of a user-dirs.dirs text; none when
// absent. "$HOME" at the start expands to `home`.
std::optional<std::string> ParseUserDir(const std::string& fileText, const std::string& key,
                                        const std::string& home);

} // namespace korvo
