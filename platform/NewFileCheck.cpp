/*
 * Splits a path into folder and name, tests both against the file system and returns the first
 * obstacle as a sentence. Nothing is opened or created, so the answer describes only the moment of
 * the call.
 */
#include "platform/NewFileCheck.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo {

namespace {

// The longest file name the folder takes; NAME_MAX when it does not say.
long NameLimit(const std::string& folder)
{
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? limit : NAME_MAX;
}

std::string FolderProblem(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return "The folder " + folder + " does not exist.";
    if (!S_ISDIR(st.st_mode))
        return folder + " is not a folder.";
    // Adding an entry to a folder takes search permission as well as write permission.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "The folder " + folder + " is not writable.";
    return {};
}

} // namespace

std::string WhyFileCannotBeCreated(const std::string& path)
{
    const auto slash = path.rfind('/');
    // "a.txt" gives the folder ".", "/a.txt" gives "/" and "/tmp/a.txt" gives "/tmp".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return "No file name is given in " + path + ".";
    // PATH_MAX counts the terminating null, so a path of exactly PATH_MAX bytes is already too
    // long.
    if (path.size() >= PATH_MAX)
        return "The path is too long (" + std::to_string(path.size()) + " bytes, at most " +
               std::to_string(PATH_MAX - 1) + "): " + path;
    if (std::string problem = FolderProblem(folder); !problem.empty())
        return problem;
    // Asked only once the folder is known to exist, since pathconf() looks it up.
    const long limit = NameLimit(folder);
    if (static_cast<long>(name.size()) > limit)
        return "The file name is too long (" + std::to_string(name.size()) + " bytes, at most " +
               std::to_string(limit) + "): " + name;
    struct stat st {};
    // A failing stat() is no obstacle here: a new file is normally absent.
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return path + " is a folder.";
        if (::access(path.c_str(), W_OK) != 0)
            return "The file " + path + " is not writable.";
    }
    return {};
}

} // namespace korvo
