#pragma once

class QCalendarWidget;
class QWidget;

namespace korvo {

// Links each field label of a dialog ("Format:", "Buffer length:") to the
// control it names, as QLabel::setBuddy does (a screen reader then reads the
// label with the control, and its mnemonic focuses it), and gives the
// control the label's words as its accessible name where it has none. A
// label names the control that follows it in its layout: the next item of a
// row or column, the next cell of a grid row (a nested layout gives its first
// control). Only labels that end in ':' and hold a letter name a field;
// labels that already have a buddy keep it.
void LinkLabelsToFields(QWidget& dialog);

// Names the parts Qt's calendar leaves unnamed: the month arrows, the month
// and year buttons and the table of days.
void NameCalendarParts(QCalendarWidget& calendar);

} // namespace korvo
