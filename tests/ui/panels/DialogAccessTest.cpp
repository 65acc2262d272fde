// Field labels linked to the controls they name, in the layouts the dialogs
// use, and the calendar's parts named; a drawer row read as one line.
#include "ui/panels/DialogAccess.h"

#include "ui/panels/DrawerWindow.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace korvo::test {
namespace {

// A small dialog with each kind of layout the dialogs are built of.
struct FixtureDialog {
    // Declared first because the widgets below start without a parent. The constructor puts each
    // of them into a layout installed on this dialog, which makes the dialog their parent, and it
    // deletes them when the fixture goes. The raw pointers own nothing.
    QDialog dialog;
    // Carries both a mnemonic ampersand and a colon; the first case expects "Name", so both must
    // be dropped from the accessible name.
    QLabel* nameLabel = new QLabel(QStringLiteral("&Name:"));
    QLineEdit* name = new QLineEdit;
    QLabel* timeLabel = new QLabel(QStringLiteral("Time:"));
    QComboBox* hour = new QComboBox;
    QLabel* colon = new QLabel(QStringLiteral(":"));
    QComboBox* minute = new QComboBox;
    QLabel* unit = new QLabel(QStringLiteral("min"));
    QLabel* lengthLabel = new QLabel(QStringLiteral("Buffer length:"));
    QLineEdit* length = new QLineEdit;
    QLabel* formatLabel = new QLabel(QStringLiteral("Format:"));
    QComboBox* format = new QComboBox;
    QLabel* promptLabel = new QLabel(QStringLiteral("Select Preset to Delete:"));
    QComboBox* presets = new QComboBox;
    QLineEdit* mnemonic = new QLineEdit;
    QLabel* keptLabel = new QLabel(QStringLiteral("Kept:"));
    QLineEdit* kept = new QLineEdit;
    QLineEdit* other = new QLineEdit;

    FixtureDialog()
    {
        minute->setEditable(true);
        auto* layout = new QVBoxLayout(&dialog);
        auto* nameRow = new QHBoxLayout;
        nameRow->addWidget(nameLabel);
        nameRow->addWidget(name);
        layout->addLayout(nameRow);
        auto* time = new QHBoxLayout;
        // The list type is spelled out because the pointers have different classes, and a bare
        // braced list could not settle on one element type.
        for (QWidget* w : std::initializer_list<QWidget*>{timeLabel, hour, colon, minute})
            time->addWidget(w);
        layout->addLayout(time);
        auto* grid = new QGridLayout;
        grid->addWidget(lengthLabel, 0, 0);
        auto* lengthRow = new QHBoxLayout; // the field and its unit, in one cell
        lengthRow->addWidget(length);
        lengthRow->addWidget(unit);
        grid->addLayout(lengthRow, 0, 1);
        grid->addWidget(formatLabel, 1, 0);
        grid->addWidget(format, 1, 1);
        layout->addLayout(grid);
        layout->addWidget(promptLabel); // a prompt above its list
        layout->addWidget(presets);
        auto* form = new QFormLayout;
        // Given a string, QFormLayout makes the label itself and sets the field as its buddy.
        form->addRow(QStringLiteral("Mnemonic"), mnemonic);
        layout->addLayout(form);
        // Set by hand before linking, and deliberately not to the field beside the label: kept is
        // the neighbour, other the buddy. Only so can the test tell a buddy that was kept from one
        // worked out from the layout.
        keptLabel->setBuddy(other);
        auto* keptRow = new QHBoxLayout;
        keptRow->addWidget(keptLabel);
        keptRow->addWidget(kept);
        layout->addLayout(keptRow);
        layout->addWidget(other);
    }
};

TEST(DialogAccess, EachFieldLabelBecomesTheBuddyOfTheControlItNames)
{
    FixtureDialog f;
    // Must come before the linking, so that the label "Time:" meets a control that already has a
    // name. Otherwise the expected name would be "Time".
    f.hour->setAccessibleName(QStringLiteral("Hour"));
    LinkLabelsToFields(f.dialog);
    // Buddy and field are separate because they differ in the last case: the label still points to
    // other, while kept, the field next to it, stays without a name.
    struct Case {
        QLabel* label;
        QWidget* buddy;
        QWidget* field;
        const char* name;
    } cases[] = {
        {f.nameLabel, f.name, f.name, "Name"},                // a row
        {f.timeLabel, f.hour, f.hour, "Hour"},                // an own name stays
        {f.lengthLabel, f.length, f.length, "Buffer length"}, // a grid cell holding a row
        {f.formatLabel, f.format, f.format, "Format"},
        {f.promptLabel, f.presets, f.presets, "Select Preset to Delete"}, // a column
        {f.keptLabel, f.other, f.kept, ""},                               // a buddy set by hand is kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.label->buddy(), c.buddy) << c.label->text().toStdString();
        EXPECT_EQ(c.field->accessibleName().toStdString(), c.name) << c.label->text().toStdString();
    }
    // The colon stands directly before the minute list, so its position alone would make it that
    // list's label; only its text rules it out.
    EXPECT_EQ(f.colon->buddy(), nullptr) << "a label without a word names nothing";
    EXPECT_EQ(f.unit->buddy(), nullptr) << "a unit after its field names nothing";
    // Nothing names the minute list: "Time:" goes to the hour list, the first control after it,
    // and the colon is no label.
    EXPECT_TRUE(f.minute->accessibleName().isEmpty());
}

TEST(DialogAccess, EditableListsTypingFieldGetsTheLabelsName)
{
    QDialog dialog;
    auto* label = new QLabel(QStringLiteral("Duration:"));
    auto* combo = new QComboBox;
    // An editable combo box holds a separate line edit that takes the typing, so a name on the
    // combo alone would not cover it. The line edit exists only once the combo is editable, hence
    // before linking.
    combo->setEditable(true);
    auto* row = new QHBoxLayout(&dialog);
    row->addWidget(label);
    row->addWidget(combo);
    LinkLabelsToFields(dialog);
    EXPECT_EQ(combo->accessibleName(), QStringLiteral("Duration"));
    EXPECT_EQ(combo->lineEdit()->accessibleName(), QStringLiteral("Duration"));
}

TEST(DialogAccess, CalendarPartsHaveNames)
{
    QCalendarWidget calendar;
    NameCalendarParts(calendar);
    for (const auto& [objectName, name] :
         {std::pair{"qt_calendar_prevmonth", "Previous month"},
          std::pair{"qt_calendar_nextmonth", "Next month"}, std::pair{"qt_calendar_calendarview", "Days"}}) {
        // These are the object names Qt itself gives the calendar's inner widgets. The lookup
        // yields null if one is missing, so the assertion has to come before the name is read.
        auto* part = calendar.findChild<QWidget*>(QString::fromLatin1(objectName));
        ASSERT_TRUE(part) << objectName;
        EXPECT_EQ(part->accessibleName().toStdString(), name);
    }
}

TEST(DrawerRows, ARowReadsAsItsCellsInColumnOrder)
{
    QTreeWidgetItem row;
    row.setText(0, QStringLiteral("Morning Show"));
    row.setText(1, QStringLiteral("Sat, 01/09 @ 07:30 AM"));
    row.setText(2, QStringLiteral("60 min"));
    // A cell holding only a space must be left out whole: the expected text goes from "60 min"
    // straight to "101.1 FM" with a single separator between them.
    row.setText(3, QStringLiteral(" "));
    row.setText(4, QStringLiteral("101.1 FM"));
    CDrawerWindow::SpeakRowAsWhole(row);
    // The whole line is stored under the accessible text role of column 0, apart from the display
    // text. The comma after "Sat" belongs to the date cell and is not a separator.
    EXPECT_EQ(row.data(0, Qt::AccessibleTextRole).toString(),
              QStringLiteral("Morning Show, Sat, 01/09 @ 07:30 AM, 60 min, 101.1 FM"));
    EXPECT_EQ(row.text(0), QStringLiteral("Morning Show")) << "what the list shows stays";
}

} // namespace
} // namespace korvo::test
