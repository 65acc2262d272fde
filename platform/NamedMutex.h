#pragma once

#include "platform/ResultCodes.h"

#include <string>

namespace korvo {

// A process-wide named lock: an exclusive, non-blocking flock() on
// <runtime dir>/<name>.lock. The kernel releases it when the process dies.
class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // 0 when this object now holds the lock (or already did),
    // ERROR_ALREADY_EXISTS when another open file description holds it,
    // E_FAIL when the lock file cannot be opened.
    HResult acquire(const std::string& name);
    void release();
    bool held() const { return fd_ >= 0; }

    static std::string lockPath(const std::string& name);

private:
    int fd_ = -1;
};

} // namespace korvo
