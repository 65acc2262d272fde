/*
 * Connects captions to controls by walking a dialog's layouts rather than by naming widgets one at
 * a time. LinkLabelsToFields hands the top layout to LinkIn, which recurses through nested layouts
 * and through widgets that have a layout of their own. For a label it asks Following for the
 * neighbouring item and FirstWidget for the control inside it, and Link then decides whether the
 * pair qualifies. Nothing is remembered between calls, so the controls must already be in their
 * layouts. NameCalendarParts works separately, finding child widgets by object name.
 */
#include "ui/panels/DialogAccess.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace korvo {
namespace {

bool IsFieldLabel(const QLabel& label)
{
    const QString text = label.text().trimmed();
    return text.endsWith(QLatin1Char(':')) &&
           std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// "&Format:" → "Format".
QString FieldName(const QLabel& label)
{
    // Dropping the last character relies on IsFieldLabel having accepted this label: after the
    // same trimming, that character is the colon.
    QString text = label.text().trimmed();
    text.chop(1);
    return text.remove(QLatin1Char('&')).trimmed();
}

// The first control an item holds: the widget, or the first one of a layout.
QWidget* FirstWidget(QLayoutItem* item)
{
    if (!item)
        return nullptr;
    if (QWidget* widget = item->widget())
        return widget;
    if (QLayout* layout = item->layout()) {
        // Depth first: a spacer or an empty nested layout yields null, and the search goes on with
        // the next item.
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget* widget = FirstWidget(layout->itemAt(i)))
                return widget;
        }
    }
    return nullptr;
}

void Link(QLabel& label, QWidget* field)
{
    // A label followed by another label, such as "Length:" beside a read-only value, stays
    // unlinked. A null field is accepted here so that callers can pass a failed lookup straight
    // in.
    if (!field || qobject_cast<QLabel*>(field) || label.buddy() || !IsFieldLabel(label))
        return;
    label.setBuddy(field);
    const QString name = FieldName(label);
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(name);
    // An editable list's typing field is a control of its own for screen readers.
    if (auto* combo = qobject_cast<QComboBox*>(field);
        combo && combo->lineEdit() && combo->lineEdit()->accessibleName().isEmpty())
        combo->lineEdit()->setAccessibleName(name);
}

// The item after `index` in a row or column, and the next cell of a grid row.
QLayoutItem* Following(QLayout& layout, int index)
{
    if (auto* grid = qobject_cast<QGridLayout*>(&layout)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        // Adding the span steps over a wide label: one at column 0 that spans two columns looks in
        // column 2.
        return grid->itemAtPosition(row, column + columnSpan);
    }
    if (qobject_cast<QBoxLayout*>(&layout))
        return layout.itemAt(index + 1);
    return nullptr;
}

void LinkIn(QLayout& layout)
{
    // Forms are paired by role here. The loop below meets the same labels again, but Following
    // returns null for a form, so it only serves to reach nested layouts and containers.
    if (auto* form = qobject_cast<QFormLayout*>(&layout)) {
        for (int row = 0; row < form->rowCount(); ++row) {
            auto* label = qobject_cast<QLabel*>(FirstWidget(form->itemAt(row, QFormLayout::LabelRole)));
            if (label)
                Link(*label, FirstWidget(form->itemAt(row, QFormLayout::FieldRole)));
        }
    }
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (auto* label = qobject_cast<QLabel*>(item->widget()))
            Link(*label, FirstWidget(Following(layout, i)));
        else if (QLayout* inner = item->layout())
            LinkIn(*inner);
        else if (QWidget* widget = item->widget(); widget && widget->layout())
            LinkIn(*widget->layout()); // a group box's own layout
    }
}

} // namespace

void LinkLabelsToFields(QWidget& dialog)
{
    if (QLayout* layout = dialog.layout())
        LinkIn(*layout);
}

void NameCalendarParts(QCalendarWidget& calendar)
{
    const std::pair<const char*, const char*> parts[] = {{"qt_calendar_prevmonth", "Previous month"},
                                                         {"qt_calendar_nextmonth", "Next month"},
                                                         {"qt_calendar_monthbutton", "Month"},
                                                         {"qt_calendar_yearbutton", "Year"},
                                                         {"qt_calendar_yearedit", "Year"},
                                                         {"qt_calendar_calendarview", "Days"}};
    // A part that is not found under its object name is skipped, so the calendar keeps working
    // without that name.
    for (const auto& [objectName, name] : parts) {
        if (auto* part = calendar.findChild<QWidget*>(QString::fromLatin1(objectName)))
            part->setAccessibleName(QString::fromLatin1(name));
    }
}

} // namespace korvo
