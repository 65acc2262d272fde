#pragma once

#include <QDialog>

class QComboBox;

namespace korvo {

class CPreferences;
class CRadioController;

// "Remove Preset": asks which stored preset to delete. Changes nothing
// itself; the caller clears the chosen slot.
class CRemovePresetDlg : public QDialog {
    Q_OBJECT
public:
    CRemovePresetDlg(CRadioController& controller, QWidget* parent = nullptr);
    CRemovePresetDlg(const CPreferences& preferences, int currentPreset, QWidget* parent = nullptr);

    // Lists the presets (the current one, or the blank entry, selected) and
    // runs the dialog: QDialog::Accepted after "Remove".
    int DoModal();

    // The slot to delete after "Remove"; -1 for the blank entry or before.
    int ChosenSlot() const { return chosenSlot_; }

    void accept() override;

private:
    void InitDialog();

    const CPreferences& preferences_;
    int currentPreset_;
    QComboBox* presets_;
    int chosenSlot_ = -1;
};

} // namespace korvo
