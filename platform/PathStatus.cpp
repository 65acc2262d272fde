/*
 * Classifies a path with stat() and asks access() for write permission only when the kind is the
 * wanted one. The two public functions share these steps and differ in which kind they accept.
 */
#include "platform/PathStatus.h"

#include <sys/stat.h>
#include <unistd.h>

namespace korvo {

namespace {

enum class Kind { Missing, Folder, Other };

Kind KindOf(const std::string& path)
{
    // stat() follows symbolic links, so a link counts as its target and a dangling one as missing.
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return Kind::Missing;
    return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
}

bool Writable(const std::string& path)
{
    return ::access(path.c_str(), W_OK) == 0;
}

} // namespace

PathStatus GetFolderStatus(const std::string& path)
{
    switch (KindOf(path)) {
    case Kind::Missing:
        return kPathMissing;
    case Kind::Other:
        return kPathWrongKind;
    case Kind::Folder:
        return Writable(path) ? kPathWritable : kPathReadOnly;
    }
    // No enumerator leads here; it only gives the function a value on every path.
    return kPathMissing;
}

PathStatus GetFileStatus(const std::string& path)
{
    switch (KindOf(path)) {
    case Kind::Missing:
        return kPathMissing;
    case Kind::Folder:
        return kPathWrongKind;
    case Kind::Other:
        return Writable(path) ? kPathWritable : kPathReadOnly;
    }
    return kPathMissing;
}

} // namespace korvo
