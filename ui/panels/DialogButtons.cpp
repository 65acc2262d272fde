/*
 * Builds the OK and optional Cancel row of a small dialog and routes both through the dialog's
 * virtual accept and reject, so an override such as CEventDialog::accept runs first and can keep
 * the dialog open.
 */
#include "ui/panels/DialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace korvo {

QDialogButtonBox* MakeDialogButtons(QDialog& dialog, const QString& okText, bool withCancel)
{
    auto* box = new QDialogButtonBox(&dialog);
    QPushButton* ok = box->addButton(okText, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    if (withCancel) {
        QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("2"));
    }
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return box;
}

} // namespace korvo
