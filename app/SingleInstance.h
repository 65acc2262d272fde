#pragma once

#include "platform/NamedMutex.h"
#include "platform/ResultCodes.h"

#include <string>

namespace korvo {

// The program's single-copy lock "KorvoApp". The running Korvo holds it for
// its whole life, and so does every korvoctl command that writes
// Schedule.ini: each keeps the schedule and the recorded list in memory and
// would overwrite changes made behind its back with its next save. The
// system drops the lock when the holder dies.
class CSingleInstance {
public:
    static constexpr const char* kLockName = "KorvoApp";

    // S_OK when this object holds the lock now (or did already),
    // ERROR_ALREADY_EXISTS when another copy holds it, E_FAIL when the lock
    // file cannot be made (see LockPath).
    HResult Acquire() { return mutex_.acquire(kLockName); }
    void Release() { mutex_.release(); }
    bool IsHeld() const { return mutex_.held(); }

    static std::string LockPath() { return NamedMutex::lockPath(kLockName); }

private:
    NamedMutex mutex_;
};

} // namespace korvo
