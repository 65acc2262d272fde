/*
 * Offers the stored formats in a combo box and remembers the text of the one selected when the
 * dialog is accepted. DoModal refills the box on each run from the list taken at construction, and
 * accept records the choice before closing.
 */
#include "ui/panels/RemoveFormatDlg.h"

#include "app/RadioController.h"
#include "ui/panels/DialogAccess.h"
#include "ui/panels/DialogButtons.h"
#include "ui/panels/SelectorCombos.h"
#include "ui/skin/TemplateMetrics.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace korvo {

// The lookup keeps a reference to the controller, which must therefore outlive the dialog.
CRemoveFormatDlg::CRemoveFormatDlg(CRadioController& controller, QWidget* parent)
    : CRemoveFormatDlg(
          controller.GetPreferences()->GetFormats(),
          [&controller](const std::string& description) { return controller.FindFormat(description); },
          parent)
{
}

CRemoveFormatDlg::CRemoveFormatDlg(std::vector<RecordFormat> formats, FormatLookup lookup, QWidget* parent)
    : QDialog(parent), formats_(std::move(formats)), lookup_(std::move(lookup)),
      formatsCombo_(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Remove Format"));
    setMinimumWidth(DluToPixelsX(DefaultTemplateMetrics(), 186)); // the template's width
    auto* prompt = new QLabel(QStringLiteral("Select Format to Delete:"), this);
    prompt->setObjectName(QStringLiteral("1020"));
    formatsCombo_->setObjectName(QStringLiteral("1031"));
    formatsCombo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    formatsCombo_->setMinimumWidth(DluToPixelsX(DefaultTemplateMetrics(), 89));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(formatsCombo_, 0, Qt::AlignHCenter);
    layout->addWidget(MakeDialogButtons(*this, QStringLiteral("Remove")));
    LinkLabelsToFields(*this);
}

CRemoveFormatDlg::~CRemoveFormatDlg() = default;

int CRemoveFormatDlg::DoModal()
{
    InitDialog();
    return exec();
}

void CRemoveFormatDlg::InitDialog()
{
    // Drops the choice of an earlier run, so that cancelling this one does not leave an old
    // mnemonic behind.
    chosenMnemonic_.clear();
    FillFormatCombo(*formatsCombo_, formats_, lookup_, false);
    // A combo box selects the first entry it receives by itself; without this reset, pressing
    // Remove at once would choose that format.
    formatsCombo_->setCurrentIndex(-1); // the person picks one
}

// With nothing selected the index is -1 and the choice becomes empty, yet the dialog still ends as
// Accepted, so the caller has to test for an empty mnemonic.
void CRemoveFormatDlg::accept()
{
    const int index = formatsCombo_->currentIndex();
    chosenMnemonic_ = index >= 0 ? formatsCombo_->itemText(index).toStdString() : std::string();
    QDialog::accept();
}

} // namespace korvo
