#pragma once

class QComboBox;

namespace korvo {

// Appends "MyMusic Dir", "Desktop", "Documents", "Browse..." (the entry
// index is the RecordLocation value) without emptying the list, and
// selects entry 0.
void FillLocationCombo(QComboBox& combo);

} // namespace korvo
