#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;

namespace korvo {

// "Preset Info": asks for the name and frequency of a new preset. The caller
// fills the fields, runs DoModal and reads them back after OK.
class CPresetInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPresetInfoDlg(QWidget* parent = nullptr);

    // Shows the fields in the controls and runs the dialog: QDialog::Accepted
    // after OK (the fields then hold what was entered), Rejected otherwise.
    int DoModal();

    std::string prompt;        // static 1048, e.g. "Preset #3"
    std::string mnemonic;      // edit 1050
    std::string frequencyText; // edit 1049

    void accept() override;

private:
    QLabel* promptLabel_;
    QLineEdit* mnemonicEdit_;
    QLineEdit* frequencyEdit_;
};

} // namespace korvo
