// The drawers for screen readers and the keyboard.
#include "ui/panels/DrawerWindow.h"
#include "ui/skin/ReadingOrder.h"

namespace korvo {

// Blank cells are left out so that no stray commas are read: "News", "" and "30 min" become "News,
// 30 min". The joined text is a copy held on column 0 and does not follow later cell changes.
void CDrawerWindow::SpeakRowAsWhole(QTreeWidgetItem& item)
{
    QStringList cells;
    for (int column = 0; column < item.columnCount(); ++column) {
        const QString text = item.text(column).trimmed();
        if (!text.isEmpty())
            cells << text;
    }
    item.setData(0, Qt::AccessibleTextRole, cells.join(QStringLiteral(", ")));
}

void CDrawerWindow::MakeAccessible(const QString& title, const QString& listName,
                                   const std::vector<std::pair<CBmpButton*, const char*>>& buttons)
{
    setWindowTitle(title);
    list_.setAccessibleName(listName);
    // The caller's buttons come first and the shared three follow, so one loop names them and
    // makes them reachable.
    std::vector<std::pair<CBmpButton*, const char*>> named = buttons;
    named.insert(named.end(),
                 {{&scheduledTab_, "Scheduled"}, {&recordedTab_, "Recorded"}, {&closeButton_, "Close"}});
    std::vector<QWidget*> reachable{&list_};
    for (const auto& [button, name] : named) {
        button->setAccessibleName(QString::fromLatin1(name));
        button->setFocusPolicy(Qt::TabFocus);
        reachable.push_back(button);
    }
    // A checkable button can report a checked state to a screen reader, which a plain push button
    // does not.
    for (CBmpButton* tab : {&scheduledTab_, &recordedTab_})
        tab->setCheckable(true);
    SetTabOrderByReading(reachable);
}

} // namespace korvo
