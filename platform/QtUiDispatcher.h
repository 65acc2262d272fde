#pragma once

#include "platform/UiDispatcher.h"

class QObject;

namespace korvo {

// Runs posted tasks through Qt's event loop on the thread of `target`
// (the application object unless told otherwise).
class QtUiDispatcher final : public UiDispatcher {
public:
    explicit QtUiDispatcher(QObject* target = nullptr);
    void post(Task task) override;

private:
    QObject* target_;
};

} // namespace korvo
