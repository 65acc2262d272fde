#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;

namespace korvo {

// The OK (object name "1", default) and Cancel ("2") buttons of a small
// dialog, wired to accept and reject. `okText` is "OK" or "Remove".
QDialogButtonBox* MakeDialogButtons(QDialog& dialog, const QString& okText = QStringLiteral("OK"),
                                    bool withCancel = true);

} // namespace korvo
