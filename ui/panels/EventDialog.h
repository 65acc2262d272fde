#pragma once

#include "platform/Band.h"
#include "ui/panels/PreferencesFormatCommand.h"
#include "ui/panels/PreferencesFormatSource.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QButtonGroup;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace korvo {

class CPreferences;
class CRadioController;
class CSchedEvent;
class IScheduleHost;
class Prompter;

// "Event Information": shows one scheduled event and, at OK, writes the
// person's choices back into it; Cancel leaves it as it was. Entries that
// cannot make an event (a frequency or minute that is no number, a name
// that cannot name a file, a duration beyond a week) are refused with a
// message and the dialog stays open. Controls carry their control numbers
// as object names.
class CEventDialog : public QDialog {
    Q_OBJECT
public:
    // The folder (0-2) or file (3) of a location index; empty when none.
    using LocationResolver = std::function<std::string(int location)>;

    CEventDialog(CRadioController& controller, Prompter& prompter, QWidget* parent = nullptr);
    CEventDialog(CPreferences& preferences, FormatSource formats, LocationResolver resolveLocation,
                 Prompter& prompter, QWidget* parent = nullptr);
    ~CEventDialog() override;

    // Where "New Format" and "Remove Format" ask; by default the custom and
    // remove format dialogs.
    void SetFormatQuestions(CPreferencesFormatCommand::AskNewFormat askNew,
                            CPreferencesFormatCommand::AskFormatToRemove askRemove);

    // Where OK checks that the event can be scheduled as it stands (its
    // file can be created); not owned. The controller's own by default.
    void SetScheduleHost(IScheduleHost* host) { host_ = host; }

    // The event to edit; not owned.
    void SetEvent(CSchedEvent* event) { event_ = event; }
    // Loads the event and runs the dialog: QDialog::Accepted after OK.
    int DoModal();

    void LoadFromEvent(const CSchedEvent& event);
    // Writes the controls into the event; only after CheckEntries passed.
    void SaveToEvent(CSchedEvent& event);
    // Tells the person what keeps the entries from making an event, puts
    // the focus there and answers false; true when all is well.
    bool CheckEntries();

    // The folder or file chosen for the recording.
    const std::string& LocationPath() const { return locationPath_; }

    void accept() override;

private:
    QWidget* BuildWhenGroup();
    QWidget* BuildStationGroup();
    QWidget* BuildProcessingGroup();

    Band GetBandChoice() const;
    void SetFrequencyField(int kHz);
    void FillPresets();
    void UpdateEnables();
    bool Refuse(const std::string& message, QWidget* focus);
    bool CheckSchedulable();

    void OnPresetChosen(int index);
    void OnFormatChosen(int index);
    void OnLocationChosen(int index);

    CPreferences& preferences_;
    FormatSource formats_;
    LocationResolver resolveLocation_;
    Prompter& prompter_;
    CPreferencesFormatCommand formatCommand_;
    std::unique_ptr<IScheduleHost> ownHost_;
    IScheduleHost* host_ = nullptr;
    CSchedEvent* event_ = nullptr;
    std::string locationPath_;
    int locationIndex_ = 0;

    QLineEdit* nameEdit_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    QComboBox* hourCombo_ = nullptr;
    QComboBox* minuteCombo_ = nullptr;
    QRadioButton* amButton_ = nullptr;
    QRadioButton* pmButton_ = nullptr;
    QComboBox* repeatCombo_ = nullptr;
    QComboBox* durationCombo_ = nullptr;
    QRadioButton* fmButton_ = nullptr;
    QRadioButton* amBandButton_ = nullptr;
    QComboBox* presetCombo_ = nullptr;
    QLineEdit* frequencyEdit_ = nullptr;
    QCheckBox* recordCheck_ = nullptr;
    QCheckBox* broadcastCheck_ = nullptr;
    QCheckBox* muteCheck_ = nullptr;
    QComboBox* formatCombo_ = nullptr;
    QComboBox* locationCombo_ = nullptr;
};

} // namespace korvo
