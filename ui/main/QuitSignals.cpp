#include "ui/main/QuitSignals.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace korvo {

void ExitOutsideModalDialogs(QObject* context, std::function<void()> exit)
{
    // Innermost first: each one's own loop returns before the one below.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            break; // it refused to close; try again from the event loop
    }
    QTimer::singleShot(0, context, [context, exit = std::move(exit)]() mutable {
        if (QApplication::activeModalWidget())
            ExitOutsideModalDialogs(context, std::move(exit)); // one opened meanwhile
        else
            exit();
    });
}

} // namespace korvo
