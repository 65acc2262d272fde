/*
 * Asks for a mnemonic and a codec and hands them back as a RecordFormat. The caller sets the
 * public fields, runs DoModal and then reads Result. InitDialog copies the fields into the
 * controls, OnSelectionChanged follows the codec list, and accept copies the mnemonic back.
 */
#include "ui/panels/CustomFormatDlg.h"

#include "audio/AudioInterface.h"
#include "audio/CodecFormat.h"
#include "ui/panels/DialogAccess.h"
#include "ui/panels/DialogButtons.h"
#include "ui/panels/SelectorCombos.h"
#include "ui/skin/TemplateMetrics.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvo {

// The engine is asked just for its format list, so the other constructor can run the dialog
// without an engine.
CCustomFormatDlg::CCustomFormatDlg(CAudioInterface& engine, QWidget* parent)
    : CCustomFormatDlg(engine.GetFormatList(), parent)
{
}

CCustomFormatDlg::CCustomFormatDlg(const CodecFormat* firstCodec, QWidget* parent)
    : QDialog(parent), firstCodec_(firstCodec), promptLabel_(new QLabel(this)),
      mnemonicEdit_(new QLineEdit(this)), codecs_(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Custom Format Info"));
    setMinimumWidth(DluToPixelsX(DefaultTemplateMetrics(), 186)); // the template's width
    promptLabel_->setObjectName(QStringLiteral("1020"));
    promptLabel_->setTextFormat(Qt::PlainText);
    mnemonicEdit_->setObjectName(QStringLiteral("1050"));
    codecs_->setObjectName(QStringLiteral("1031"));
    codecs_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Mnemonic:"), mnemonicEdit_);
    fields->addRow(QStringLiteral("Audio Format:"), codecs_);

    QDialogButtonBox* buttons = MakeDialogButtons(*this);
    // Found by object name, and before the signal below is connected, because OnSelectionChanged
    // uses the button without a null check.
    okButton_ = buttons->findChild<QPushButton*>(QStringLiteral("1"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(promptLabel_);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    LinkLabelsToFields(*this);

    connect(codecs_, &QComboBox::currentIndexChanged, this, &CCustomFormatDlg::OnSelectionChanged);
}

int CCustomFormatDlg::DoModal()
{
    InitDialog();
    return exec();
}

void CCustomFormatDlg::InitDialog()
{
    // Cleared at each run; otherwise cancelling a second run would still give a Result after an
    // accepted first one.
    accepted_ = false;
    promptLabel_->setText(QString::fromStdString(prompt));
    promptLabel_->setVisible(!prompt.empty());
    mnemonicEdit_->setText(QString::fromStdString(mnemonic));
    if (codecs_->count() == 0) // each dialog lists the engine's formats once
        FillCodecCombo(*codecs_, firstCodec_);
    codecs_->setCurrentIndex(selectedIndex);
    // Called directly because Qt sends no signal when the index stays the same, and the codec and
    // the OK button must be set in that case too.
    OnSelectionChanged(codecs_->currentIndex());
}

void CCustomFormatDlg::OnSelectionChanged(int index)
{
    selectedIndex = index;
    selectedCodec_ = CodecAt(*codecs_, index);
    // Without an engine format there is nothing to hand back.
    okButton_->setEnabled(selectedCodec_ != nullptr);
}

std::optional<RecordFormat> CCustomFormatDlg::Result() const
{
    // A cancelled run gives nothing, even though selectedIndex has followed the list meanwhile.
    if (!accepted_ || !selectedCodec_)
        return std::nullopt;
    return RecordFormat{mnemonic, selectedCodec_->description};
}

void CCustomFormatDlg::accept()
{
    // Repeats the OK button's condition for calls that do not come through the button.
    if (!selectedCodec_)
        return;
    // Stored before QDialog::accept ends the modal loop, so Result is ready when DoModal returns.
    // After a cancel the caller's mnemonic is unchanged.
    mnemonic = mnemonicEdit_->text().toStdString();
    accepted_ = true;
    QDialog::accept();
}

} // namespace korvo
