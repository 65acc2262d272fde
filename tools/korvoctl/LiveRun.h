#pragma once

#include "notify/Observer.h"
#include "tools/korvoctl/Context.h"
#include "tools/korvoctl/Output.h"

#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace korvo::ctl {

// Keeps an open radio running on the event loop - listening, recording or
// broadcasting - with the status timer asking the receiver for its state
// and a progress line once a second, until the time limit, Ctrl-C, the
// receiver being pulled out or the command's own check says it has ended.
class LiveRun final : public CObserver {
public:
    struct Hooks {
        // The progress line for `elapsed` seconds.
        std::function<std::string(std::int64_t elapsed)> progress;
        // False once what runs has ended by itself (a writer failed); the
        // run then ends with `failure` as its message.
        std::function<bool()> running;
        std::string failure;
    };

    LiveRun(Context& context, std::optional<std::int64_t> limitMs, Hooks hooks);
    ~LiveRun() override;

    // Runs the loop; kExitOk when stopped by the limit or Ctrl-C,
    // kExitNoReceiver when the receiver went away, kExitFailure when the
    // `running` hook said so. The radio stays open for the caller to finish.
    int Run();

    void Update(CNotification* notification) override;

private:
    std::int64_t Elapsed() const;
    void ShowProgress();

    Context& context_;
    std::optional<std::int64_t> limitMs_;
    Hooks hooks_;
    ProgressLine line_;
    QTimer progressTimer_;
    std::int64_t startMs_ = 0;
};

} // namespace korvo::ctl
