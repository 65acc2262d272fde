#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace korvo::test {

// A child process with its stdout and stderr read through pipes. Every wait
// is bounded: on a deadline the child is killed and the wait reports it.
class Subprocess {
public:
    // Starts `program` with `args` in `environment` (the whole environment).
    Subprocess(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& environment);
    ~Subprocess();
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    bool Started() const { return pid_ > 0; }
    // Reads output until `ready(stdout so far)` holds; false on the deadline
    // or when the child closes its output first.
    bool WaitForOutput(const std::function<bool(const std::string&)>& ready,
                       std::chrono::milliseconds timeout);
    void Signal(int signal);
    // Closes this end of the child's stdout, as a reader that has read
    // enough does ("| head -1"): the child's later writes there fail.
    void CloseOutput();
    // Reads the rest of the output and reaps the child: its exit status, or
    // 128 + the signal that ended it; -1 when it had to be killed.
    int Wait(std::chrono::milliseconds timeout);

    const std::string& Out() const { return out_; }
    const std::string& Err() const { return err_; }

private:
    // Reads what is there (waiting up to `ms`); false when both pipes closed.
    bool Pump(int ms);

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string out_;
    std::string err_;
    bool reaped_ = false;
};

} // namespace korvo::test
