#pragma once

#include "ui/panels/PreferencesCommand.h"
#include "ui/panels/PreferencesFields.h"
#include "ui/panels/PreferencesFormatCommand.h"
#include "ui/panels/PreferencesFormatSource.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvo {

class CPreferences;
class CRadioController;
class Prompter;

// "Korvo Preferences": edits `fields` (the caller fills them and reads them
// after OK). Only the format list's commands change a setting themselves.
// Controls carry their control numbers as object names.
class CPreferencesDlg : public QDialog {
    Q_OBJECT
public:
    CPreferencesDlg(CRadioController& controller, Prompter& prompter, QWidget* parent = nullptr);
    CPreferencesDlg(CPreferences& preferences, FormatSource formats, Prompter& prompter,
                    QWidget* parent = nullptr);

    // Where "New Format" and "Remove Format" ask; by default the custom and
    // remove format dialogs.
    void SetFormatQuestions(CPreferencesFormatCommand::AskNewFormat askNew,
                            CPreferencesFormatCommand::AskFormatToRemove askRemove);

    // Opens the dialog over the fields: QDialog::Accepted after a valid OK.
    int DoModal();
    // Shows the dialog over `edited` and hands back what it holds then;
    // true after OK. The Preferences command's dialog hook.
    bool Edit(PreferencesFields& edited);

    // Puts the fields into the controls (what opening does).
    void InitDialog();
    // "(%.1f MB)" of the buffer length at the chosen quality.
    void UpdateSizeEstimate();

    void accept() override;

    PreferencesFields fields;

private:
    void BuildControls();
    QLayout* BuildTopRow();
    QWidget* BuildTimeShiftGroup();
    QWidget* BuildInstantRecordGroup();
    QLayout* BuildMusicFolderRow();
    QWidget* BuildRelayGroup();

    void PutExchangedFields();  // check boxes, radio groups, port, folder
    void TakeExchangedFields(); // the same back
    void SelectInitialFormat();

    void OnBrowse();
    void OnFormatChosen(int index);
    void OnBufferLengthEdited();

    CPreferences& preferences_;
    FormatSource formats_;
    Prompter& prompter_;
    CPreferencesFormatCommand formatCommand_;
    int formatIndexBeforeCommand_ = -1;

    QButtonGroup* fmGroup_ = nullptr;
    QButtonGroup* sourceGroup_ = nullptr;
    QComboBox* colorCombo_ = nullptr;
    QCheckBox* largeGuiCheck_ = nullptr;
    QLineEdit* portEdit_ = nullptr;
    QCheckBox* timeShiftCheck_ = nullptr;
    QLineEdit* bufferEdit_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QComboBox* qualityCombo_ = nullptr;
    QComboBox* formatCombo_ = nullptr;
    QComboBox* locationCombo_ = nullptr;
    QLineEdit* folderEdit_ = nullptr;
    QLineEdit* relayUrlEdit_ = nullptr;
    QLineEdit* relayPasswordEdit_ = nullptr;
};

// The main window's Preferences command: this dialog, owned by `owner`,
// over the settings, then the choices applied (`hooks.showDialog` is
// filled in here). True when they were applied.
bool RunPreferencesCommand(CRadioController& controller, CUiState& uiState, Prompter& prompter,
                           PreferencesCommandHooks hooks, QWidget* owner);
bool RunPreferencesCommand(CPreferences& preferences, FormatSource formats, CUiState& uiState,
                           IPreferencesHost& host, Prompter& prompter, PreferencesCommandHooks hooks,
                           QWidget* owner);

} // namespace korvo
