#pragma once

#include "settings/Preferences.h"

#include <QDialog>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvo {

class CAudioInterface;
struct CodecFormat;

// "Custom Format Info": asks for the name and engine format of a new
// recording format. With no engine format to offer, OK stays disabled and
// no format is handed back.
class CCustomFormatDlg : public QDialog {
    Q_OBJECT
public:
    CCustomFormatDlg(CAudioInterface& engine, QWidget* parent = nullptr);
    // `firstCodec`: the head of the engine's format list (may be none).
    explicit CCustomFormatDlg(const CodecFormat* firstCodec, QWidget* parent = nullptr);

    // Lists the engine's formats, selects entry `selectedIndex` and runs the
    // dialog: QDialog::Accepted after OK.
    int DoModal();

    std::string prompt;    // static 1020; empty shows nothing
    std::string mnemonic;  // edit 1050, not checked (may be empty or a duplicate)
    int selectedIndex = 0; // entry of combo 1031
    const CodecFormat* SelectedCodec() const { return selectedCodec_; }

    // Mnemonic and engine description after OK with a format chosen.
    std::optional<RecordFormat> Result() const;

    void accept() override;

private:
    void InitDialog();
    void OnSelectionChanged(int index);

    const CodecFormat* firstCodec_;
    QLabel* promptLabel_;
    QLineEdit* mnemonicEdit_;
    QComboBox* codecs_;
    QPushButton* okButton_;
    const CodecFormat* selectedCodec_ = nullptr;
    bool accepted_ = false;
};

} // namespace korvo
