/*
 * Runs a modal choice of one preset and remembers its slot. DoModal refills the combo before each
 * run, accept copies the selected entry's slot into chosenSlot_, and the caller reads it
 * afterwards.
 */
#include "ui/panels/RemovePresetDlg.h"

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

// The preferences are kept by reference and must outlive the dialog; the current preset is read
// once, here, and not followed later.
CRemovePresetDlg::CRemovePresetDlg(CRadioController& controller, QWidget* parent)
    : CRemovePresetDlg(*controller.GetPreferences(), controller.GetCurrentPreset(), parent)
{
}

CRemovePresetDlg::CRemovePresetDlg(const CPreferences& preferences, int currentPreset, QWidget* parent)
    : QDialog(parent), preferences_(preferences), currentPreset_(currentPreset), presets_(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Remove Preset"));
    setMinimumWidth(DluToPixelsX(DefaultTemplateMetrics(), 186)); // the template's width
    auto* prompt = new QLabel(QStringLiteral("Select Preset to Delete:"), this);
    prompt->setObjectName(QStringLiteral("1020"));
    presets_->setObjectName(QStringLiteral("1044"));
    presets_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    presets_->setMinimumWidth(DluToPixelsX(DefaultTemplateMetrics(), 89));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(presets_, 0, Qt::AlignHCenter);
    layout->addWidget(MakeDialogButtons(*this, QStringLiteral("Remove")));
    LinkLabelsToFields(*this);
}

int CRemovePresetDlg::DoModal()
{
    InitDialog();
    return exec();
}

void CRemovePresetDlg::InitDialog()
{
    // Cleared before each run, so a reused dialog that is cancelled does not report the slot of an
    // earlier run.
    chosenSlot_ = kNoPresetSlot;
    FillPresetCombo(*presets_, preferences_, currentPreset_, false);
}

void CRemovePresetDlg::accept()
{
    // "Remove" on the blank entry still ends as Accepted, but with kNoPresetSlot, so a caller has
    // to check the slot as well as the result.
    chosenSlot_ = PresetSlotAt(*presets_, presets_->currentIndex());
    QDialog::accept();
}

} // namespace korvo
