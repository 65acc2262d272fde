/*
 * Runs a small modal form with a prompt and two text fields, and moves values between the caller's
 * public strings and the controls. DoModal loads the controls just before the dialog opens and
 * accept copies the edits back, so a cancelled dialog leaves the strings as the caller set them.
 */
#include "ui/panels/PresetInfoDlg.h"

#include "ui/panels/DialogAccess.h"
#include "ui/panels/DialogButtons.h"
#include "ui/skin/TemplateMetrics.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korvo {

CPresetInfoDlg::CPresetInfoDlg(QWidget* parent)
    : QDialog(parent), promptLabel_(new QLabel(this)), mnemonicEdit_(new QLineEdit(this)),
      frequencyEdit_(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Preset Info"));
    setMinimumWidth(DluToPixelsX(DefaultTemplateMetrics(), 186)); // the template's width
    promptLabel_->setObjectName(QStringLiteral("1048"));
    promptLabel_->setTextFormat(Qt::PlainText);
    mnemonicEdit_->setObjectName(QStringLiteral("1050"));
    frequencyEdit_->setObjectName(QStringLiteral("1049"));
    // Room for seven characters in the edit's own font plus 16 pixels; this caps the widget's
    // width, not the length of the text.
    frequencyEdit_->setMaximumWidth(
        frequencyEdit_->fontMetrics().horizontalAdvance(QStringLiteral("0000.00")) + 16);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Mnemonic"), mnemonicEdit_);
    fields->addRow(QStringLiteral("Frequency"), frequencyEdit_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(promptLabel_);
    layout->addLayout(fields);
    layout->addWidget(MakeDialogButtons(*this));
    LinkLabelsToFields(*this);
}

int CPresetInfoDlg::DoModal()
{
    promptLabel_->setText(QString::fromStdString(prompt));
    mnemonicEdit_->setText(QString::fromStdString(mnemonic));
    frequencyEdit_->setText(QString::fromStdString(frequencyText));
    return exec();
}

// Stores the texts before the base class ends exec, so they are current when DoModal returns. They
// are handed over as typed, even when empty or not numeric.
void CPresetInfoDlg::accept()
{
    mnemonic = mnemonicEdit_->text().toStdString();
    frequencyText = frequencyEdit_->text().toStdString();
    QDialog::accept();
}

} // namespace korvo
