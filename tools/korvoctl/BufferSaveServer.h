#pragma once

#include "schedule/BufferSaveBus.h"
#include "schedule/BufferSaveHost.h"
#include "schedule/BufferSaver.h"
#include "tools/korvoctl/Context.h"

#include <memory>

namespace korvo::ctl {

class ScheduleSession;

// While `listen --time-shift` or `run` keeps the radio going, another
// korvoctl (`korvoctl save`) asks over the session bus to save the last
// minutes of the time-shift buffer. Saved files join the recorded list of
// `schedule` when this program holds it. When asked to, says once why there
// is no service (no session bus, another program answers already); it goes
// on without.
class BufferSaveServer {
public:
    BufferSaveServer(Context& context, ScheduleSession& schedule, bool sayWhyNot);
    ~BufferSaveServer();
    BufferSaveServer(const BufferSaveServer&) = delete;
    BufferSaveServer& operator=(const BufferSaveServer&) = delete;

    bool Serving() const { return serving_; }
    // Before the radio closes: a save still running ends with the audio
    // stored by now, and its file is finished and filed.
    void FinishSaving();
    CBufferSaver& Saver() { return saver_; }

private:
    ScheduleSession& schedule_;
    CControllerBufferSaveHost saveHost_;
    CBufferSaver saver_;
    std::unique_ptr<CBufferSaveService> service_;
    bool serving_ = false;
    bool ended_ = false;
};

} // namespace korvo::ctl
