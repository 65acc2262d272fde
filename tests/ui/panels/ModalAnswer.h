#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace korvo::test {

// Answers the modal dialog that the code under test is about to run: once
// its event loop turns, `answer` gets the dialog (of type Dialog). A wrong or
// missing dialog fails the test and is closed, so the test never hangs.
template <typename Dialog> void WhenModalOpens(std::function<void(Dialog&)> answer)
{
    QTimer::singleShot(0, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<Dialog*>(modal);
        if (!dialog) {
            ADD_FAILURE() << "expected a modal " << Dialog::staticMetaObject.className() << ", found "
                          << (modal ? modal->metaObject()->className() : "none");
            if (modal)
                modal->close();
            return;
        }
        answer(*dialog);
    });
}

} // namespace korvo::test
