#include "platform/QtUiDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace korvo {

QtUiDispatcher::QtUiDispatcher(QObject* target) : target_(target) {}

void QtUiDispatcher::post(Task task)
{
    QObject* target = target_ ? target_ : QCoreApplication::instance();
    if (!target)
        return; // no event loop exists (shutting down): nothing can run it
    QMetaObject::invokeMethod(target, std::move(task), Qt::QueuedConnection);
}

} // namespace korvo
