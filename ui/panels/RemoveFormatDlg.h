#pragma once

#include "settings/Preferences.h"
#include "ui/panels/SelectorEntries.h"

#include <QDialog>
#include <string>
#include <vector>

class QComboBox;

namespace korvo {

class CRadioController;

// "Remove Format": asks which stored format to delete. Nothing is selected
// at first; the caller removes the chosen mnemonic, if any.
class CRemoveFormatDlg : public QDialog {
    Q_OBJECT
public:
    CRemoveFormatDlg(CRadioController& controller, QWidget* parent = nullptr);
    CRemoveFormatDlg(std::vector<RecordFormat> formats, FormatLookup lookup, QWidget* parent = nullptr);
    ~CRemoveFormatDlg() override;

    // Lists the formats and runs the dialog: QDialog::Accepted after "Remove".
    int DoModal();

    // The mnemonic of the entry selected at "Remove"; empty when none was.
    const std::string& ChosenMnemonic() const { return chosenMnemonic_; }

    void accept() override;

private:
    void InitDialog();

    std::vector<RecordFormat> formats_;
    FormatLookup lookup_;
    QComboBox* formatsCombo_;
    std::string chosenMnemonic_;
};

} // namespace korvo
