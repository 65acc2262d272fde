/*
 * Asks both preset questions through modal dialogs that exist only for the length of one call. A
 * dialog that ends in anything but acceptance gives no answer.
 */
#include "ui/main/QtPresetQuestions.h"

#include "ui/panels/PresetInfoDlg.h"
#include "ui/panels/RemovePresetDlg.h"

namespace korvo {

std::optional<PresetAnswer> QtPresetQuestions::AskNewPreset(const std::string& prompt,
                                                            const std::string& mnemonic,
                                                            const std::string& frequencyText)
{
    CPresetInfoDlg dialog(owner_);
    dialog.prompt = prompt;
    dialog.mnemonic = mnemonic;
    dialog.frequencyText = frequencyText;
    if (dialog.DoModal() != QDialog::Accepted)
        return std::nullopt;
    // The answer is read from the same fields that were filled before the dialog ran.
    return PresetAnswer{dialog.mnemonic, dialog.frequencyText};
}

std::optional<int> QtPresetQuestions::AskPresetToRemove()
{
    CRemovePresetDlg dialog(controller_, owner_);
    if (dialog.DoModal() != QDialog::Accepted)
        return std::nullopt;
    return dialog.ChosenSlot();
}

} // namespace korvo
