/*
 * Works out where per-user files live from environment variables, the account database and
 * user-dirs.dirs, falling back to fixed names, mostly under the home folder. Nothing is cached, so
 * each call sees the current environment. The config folder is a shared base: the music, desktop
 * and documents lookups read user-dirs.dirs from it, and data file paths are built below it.
 */
#include "platform/XdgFolders.h"

#include "platform/PathStatus.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo {

namespace {

// A variable that is set but empty counts as unset and gives the fallback.
std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

// A file that cannot be opened and one without a usable entry for the key end the same way, in the
// fallback name under the home folder.
std::string UserDir(const char* key, const char* fallbackName)
{
    const std::string home = GetHomeFolder();
    std::ifstream in(GetConfigFolder() + "/user-dirs.dirs");
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        if (auto dir = ParseUserDir(text.str(), key, home))
            return *dir;
    }
    return home + "/" + fallbackName;
}

// Appends one component and makes sure it is a usable folder.
bool AppendFolder(std::string& path, const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return false;
    // The path grows before the checks, so after false it holds the refused folder and the caller
    // must drop it.
    path += "/" + name;
    if (path.size() >= PATH_MAX)
        return false;
    switch (GetFolderStatus(path)) {
    case kPathWritable:
        return true;
    case kPathMissing:
        return ::mkdir(path.c_str(), 0700) == 0;
    default:
        return false;
    }
}

} // namespace

std::string GetHomeFolder()
{
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

std::string GetConfigFolder()
{
    return EnvOr("XDG_CONFIG_HOME", GetHomeFolder() + "/.config");
}
std::string GetCacheFolder()
{
    return EnvOr("XDG_CACHE_HOME", GetHomeFolder() + "/.cache");
}
std::string GetMusicFolder()
{
    return UserDir("XDG_MUSIC_DIR", "Music");
}
std::string GetDesktopFolder()
{
    return UserDir("XDG_DESKTOP_DIR", "Desktop");
}
std::string GetDocumentsFolder()
{
    return UserDir("XDG_DOCUMENTS_DIR", "Documents");
}
std::string GetTempFolder()
{
    return EnvOr("TMPDIR", "/tmp");
}

std::string GetRuntimeFolder()
{
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r)
        return r;
    std::string dir = "/tmp/korvo-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

std::optional<std::string> GetDataFilePath(const std::string& company, const std::string& product,
                                           const std::string& fileName)
{
    std::string path = GetConfigFolder();
    // The base itself may be missing on a fresh account.
    if (GetFolderStatus(path) == kPathMissing && ::mkdir(path.c_str(), 0700) != 0)
        return std::nullopt;
    if (!AppendFolder(path, company) || !AppendFolder(path, product))
        return std::nullopt;
    path += "/" + fileName;
    // PATH_MAX counts the closing null, so a path of exactly that length is already too long.
    if (path.size() >= PATH_MAX)
        return std::nullopt;
    return path;
}

std::optional<std::string> ParseUserDir(const std::string& fileText, const std::string& key,
                                        const std::string& home)
{
    std::istringstream lines(fileText);
    std::string line;
    std::optional<std::string> found;
    while (std::getline(lines, line)) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        // The character after the key must be '=', so XDG_MUSIC_DIR does not match a line that
        // begins XDG_MUSIC_DIR_OLD=. The length test comes first and keeps that index inside the
        // line.
        if (line.compare(start, key.size(), key) != 0 || line.size() <= start + key.size() ||
            line[start + key.size()] != '=')
            continue;
        std::string value = line.substr(start + key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home /home/user, $HOME/Music becomes /home/user/Music: the five characters of $HOME
        // go and the slash stays.
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        if (value.empty() || value.front() != '/')
            continue; // only absolute paths or $HOME-relative ones are valid
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        // The scan goes on, so a later valid line replaces an earlier one, while an invalid later
        // line leaves it in place.
        found = value;
    }
    return found;
}

} // namespace korvo
