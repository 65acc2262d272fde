/*
 * Builds the event form, fills it from a scheduled event and writes the entries back once they
 * pass the checks. DoModal loads the event and runs the dialog; OK reaches accept, which checks
 * the fields, then tries the result on a copy, and only then saves into the real event. The chosen
 * location lives in locationIndex_ and locationPath_ beside the combo, because the path cannot be
 * read back from the entry. Handlers are connected to signals that only a person's action sends,
 * so code that sets a control must refresh what depends on it.
 */
#include "ui/panels/EventDialog.h"

#include "app/Prompter.h"
#include "app/RadioController.h"
#include "app/RecordLocation.h"
#include "audio/CodecFormat.h"
#include "schedule/ControllerScheduleHost.h"
#include "schedule/EventCheck.h"
#include "schedule/SchedEvent.h"
#include "settings/Preferences.h"
#include "ui/panels/CustomFormatDlg.h"
#include "ui/panels/DialogAccess.h"
#include "ui/panels/DialogButtons.h"
#include "ui/panels/EventDialogRules.h"
#include "ui/panels/LocationCombo.h"
#include "ui/panels/RemoveFormatDlg.h"
#include "ui/panels/SelectorCombos.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korvo {

namespace {

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// Returns the widget it was given, with its own type, so a control can be created, numbered and
// stored in one expression.
template <typename Widget> Widget* Numbered(Widget* widget, int control)
{
    widget->setObjectName(QString::number(control));
    return widget;
}

QComboBox* ListOf(const std::vector<std::string>& names, int control, bool editable)
{
    auto* combo = Numbered(new QComboBox, control);
    combo->setEditable(editable);
    // Text typed into an editable list is not added as an entry, so the indexes keep matching the
    // name table the list was filled from.
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& name : names)
        combo->addItem(Text(name));
    return combo;
}

CEventDialog::LocationResolver ControllerLocations(CRadioController& controller, Prompter& prompter)
{
    // The controller and the prompter are captured by reference and must outlive the dialog. The
    // format is read at each call, so the file kind follows the format current at that moment, or
    // WAV when there is none.
    return [&controller, &prompter](int location) {
        const CodecFormat* current = controller.GetCurrentFormat();
        RecordLocationContext context{controller.GetPreferences()->GetMyMusicDir(),
                                      current ? current->kind : kFormatKindWav, &prompter};
        return ResolveRecordLocation(location, context);
    };
}

} // namespace

CEventDialog::CEventDialog(CRadioController& controller, Prompter& prompter, QWidget* parent)
    : CEventDialog(*controller.GetPreferences(), FormatSource::Of(controller),
                   ControllerLocations(controller, prompter), prompter, parent)
{
    // Only this constructor makes a host. After the other one host_ stays null, and
    // CheckSchedulable lets every event pass until SetScheduleHost is called.
    ownHost_ = std::make_unique<CControllerScheduleHost>(controller, &prompter);
    host_ = ownHost_.get();
}

// The format command starts with empty questions, since the real ones capture this and are set in
// the body. They read formats_, not the parameter, which has been moved from by then.
CEventDialog::CEventDialog(CPreferences& preferences, FormatSource formats, LocationResolver resolveLocation,
                           Prompter& prompter, QWidget* parent)
    : QDialog(parent), preferences_(preferences), formats_(std::move(formats)),
      resolveLocation_(std::move(resolveLocation)), prompter_(prompter), formatCommand_(preferences, {}, {})
{
    SetFormatQuestions(
        [this]() -> std::optional<NewFormatAnswer> {
            CCustomFormatDlg dialog(formats_.first, this);
            // A cancelled dialog answers with no value, which keeps it apart from an answer that
            // was given.
            if (dialog.DoModal() != QDialog::Accepted)
                return std::nullopt;
            return NewFormatAnswer{dialog.mnemonic, dialog.SelectedCodec()};
        },
        [this]() -> std::optional<std::string> {
            CRemoveFormatDlg dialog(preferences_.GetFormats(), formats_.lookup, this);
            if (dialog.DoModal() != QDialog::Accepted)
                return std::nullopt;
            return dialog.ChosenMnemonic();
        });
    setWindowTitle(QStringLiteral("Event Information"));

    nameEdit_ = Numbered(new QLineEdit, 1020);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Name:")));
    nameRow->addWidget(nameEdit_, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(BuildStationGroup());
    right->addWidget(BuildProcessingGroup());
    right->addStretch(1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(BuildWhenGroup());
    groups->addLayout(right);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(groups);
    layout->addWidget(MakeDialogButtons(*this));
    // Holds the dialog at the size its layout asks for, so it cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The time is one label for two lists.
    hourCombo_->setAccessibleName(QStringLiteral("Hour"));
    // An editable combo contains a line edit that is a widget of its own, so both get the name.
    // The combos exist only after BuildWhenGroup has run, so this must stay below it.
    minuteCombo_->setAccessibleName(QStringLiteral("Minute"));
    if (QLineEdit* minutes = minuteCombo_->lineEdit())
        minutes->setAccessibleName(QStringLiteral("Minute"));
    LinkLabelsToFields(*this);
    NameCalendarParts(*calendar_);
}

void CEventDialog::SetFormatQuestions(CPreferencesFormatCommand::AskNewFormat askNew,
                                      CPreferencesFormatCommand::AskFormatToRemove askRemove)
{
    // Replaces both questions together; passing an empty function for one does not keep the
    // earlier one.
    formatCommand_.SetQuestions(std::move(askNew), std::move(askRemove));
}

// --- Layout: "When" on the left, "Radio Station" and "Processing" beside ---

QWidget* CEventDialog::BuildWhenGroup()
{
    auto* box = new QGroupBox(QStringLiteral("When"));
    calendar_ = Numbered(new QCalendarWidget, 1002);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    hourCombo_ = ListOf(HourNames(), 1025, false);
    minuteCombo_ = ListOf(MinuteNames(), 1026, true);
    const int digits = minuteCombo_->fontMetrics().horizontalAdvance(QStringLiteral("0000"));
    minuteCombo_->setMinimumWidth(digits + 40);
    // These two are the halves of the day; the station group has another "AM" button,
    // amBandButton_, which is the radio band.
    amButton_ = Numbered(new QRadioButton(QStringLiteral("AM")), 1027);
    pmButton_ = Numbered(new QRadioButton(QStringLiteral("PM")), 1028);
    auto* half = new QButtonGroup(box);
    half->addButton(amButton_);
    half->addButton(pmButton_);
    // Left empty here: LoadFromEvent fills it, as it does the preset, format and location lists.
    repeatCombo_ = Numbered(new QComboBox, 1006);
    durationCombo_ = ListOf(DurationNames(), 1019, true);

    auto* time = new QHBoxLayout;
    time->addWidget(new QLabel(QStringLiteral("Time:")));
    time->addWidget(hourCombo_);
    time->addWidget(new QLabel(QStringLiteral(":")));
    time->addWidget(minuteCombo_);
    time->addSpacing(8);
    time->addWidget(amButton_);
    time->addWidget(pmButton_);
    time->addStretch(1);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Repeat:")), 0, 0, Qt::AlignRight);
    grid->addWidget(repeatCombo_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Duration:")), 1, 0, Qt::AlignRight);
    grid->addWidget(durationCombo_, 1, 1);
    grid->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(box);
    layout->addWidget(calendar_);
    layout->addLayout(time);
    layout->addLayout(grid);
    layout->addStretch(1);
    return box;
}

QWidget* CEventDialog::BuildStationGroup()
{
    auto* box = new QGroupBox(QStringLiteral("Radio Station"));
    fmButton_ = Numbered(new QRadioButton(QStringLiteral("FM")), 1009);
    amBandButton_ = Numbered(new QRadioButton(QStringLiteral("AM")), 1008);
    auto* bands = new QButtonGroup(box);
    bands->addButton(fmButton_);
    bands->addButton(amBandButton_);
    // Connected to clicked, which setChecked does not send. Loading an event or choosing a preset
    // can therefore switch the band without refilling the list through this handler.
    connect(fmButton_, &QRadioButton::clicked, this, &CEventDialog::FillPresets);
    connect(amBandButton_, &QRadioButton::clicked, this, &CEventDialog::FillPresets);
    presetCombo_ = Numbered(new QComboBox, 1010);
    presetCombo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    presetCombo_->setMinimumContentsLength(16);
    connect(presetCombo_, &QComboBox::activated, this, &CEventDialog::OnPresetChosen);
    frequencyEdit_ = Numbered(new QLineEdit, 1022);
    frequencyEdit_->setMaximumWidth(
        frequencyEdit_->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));

    auto* bandRow = new QHBoxLayout;
    bandRow->addWidget(fmButton_);
    bandRow->addWidget(amBandButton_);
    bandRow->addStretch(1);

    auto* grid = new QGridLayout(box);
    grid->addLayout(bandRow, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Preset:")), 1, 0, Qt::AlignRight);
    grid->addWidget(presetCombo_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Frequency:")), 2, 0, Qt::AlignRight);
    grid->addWidget(frequencyEdit_, 2, 1, Qt::AlignLeft);
    return box;
}

QWidget* CEventDialog::BuildProcessingGroup()
{
    auto* box = new QGroupBox(QStringLiteral("Processing"));
    recordCheck_ = Numbered(new QCheckBox(QStringLiteral("Record Event")), 1013);
    broadcastCheck_ = Numbered(new QCheckBox(QStringLiteral("Broadcast over network")), 1014);
    muteCheck_ = Numbered(new QCheckBox(QStringLiteral("Mute Audio")), 1012);
    connect(recordCheck_, &QCheckBox::clicked, this, &CEventDialog::UpdateEnables);
    connect(broadcastCheck_, &QCheckBox::clicked, this, &CEventDialog::UpdateEnables);
    formatCombo_ = Numbered(new QComboBox, 1015);
    formatCombo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(formatCombo_, &QComboBox::activated, this, &CEventDialog::OnFormatChosen);
    locationCombo_ = Numbered(new QComboBox, 1032);
    // The activated signal comes only from a person's choice, so setting the index in code does
    // not start a file question.
    connect(locationCombo_, &QComboBox::activated, this, &CEventDialog::OnLocationChosen);

    auto* grid = new QGridLayout(box);
    grid->addWidget(recordCheck_, 0, 0, 1, 2);
    grid->addWidget(broadcastCheck_, 1, 0, 1, 2);
    grid->addWidget(muteCheck_, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Format:")), 3, 0, Qt::AlignRight);
    grid->addWidget(formatCombo_, 3, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Location:")), 4, 0, Qt::AlignRight);
    grid->addWidget(locationCombo_, 4, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    return box;
}

// --- Loading and saving ------------------------------------------------------

int CEventDialog::DoModal()
{
    // Without an event there is nothing to edit, so the dialog is not shown and the caller sees
    // the same result as for Cancel.
    if (!event_)
        return QDialog::Rejected;
    LoadFromEvent(*event_);
    return exec();
}

void CEventDialog::LoadFromEvent(const CSchedEvent& event)
{
    // The band buttons come first because SetFrequencyField asks them whether to write MHz or kHz.
    const bool fm = IsFmBand(event.band);
    fmButton_->setChecked(fm);
    amBandButton_->setChecked(!fm);

    // Emptied before filling, so loading a second event does not double the entries.
    repeatCombo_->clear();
    for (const std::string& name : RepeatNames())
        repeatCombo_->addItem(Text(name));
    repeatCombo_->setCurrentIndex(event.Repeats() ? event.recurrence : kNonRecurring);

    int frequency = event.frequency;
    // An event with no frequency yet starts from the one the preferences hold for its band. The
    // preset index that comes with it is not used; the preset is looked up from the frequency
    // below.
    if (frequency <= 0) {
        int presetIndex = -1;
        preferences_.GetLastFreq(fm ? kBandFM : kBandAM, frequency, presetIndex);
    }
    SetFrequencyField(frequency);

    FillPresetCombo(*presetCombo_, preferences_, FindPreset(preferences_, frequency, event.band), true);

    FillFormatList(*formatCombo_, preferences_, formats_);
    // An event without a format shows the default one, if the format source can name one.
    const CodecFormat* format = event.format;
    if (!format && formats_.defaultFormat)
        format = formats_.defaultFormat();
    formatCombo_->setCurrentIndex(FindFormatIndex(format, *formatCombo_));

    broadcastCheck_->setChecked(event.broadcast);
    muteCheck_->setChecked(event.mute);
    recordCheck_->setChecked(event.record);
    // Called by hand, because setting the boxes in code sends no clicked signal.
    UpdateEnables();

    // The hour is split into a half-day index and AM or PM: 15:05 becomes index 3, PM and "05",
    // and half past midnight becomes index 0 ("12"), AM and "30".
    const EventClock clock = SplitLocalStart(event.start);
    calendar_->setSelectedDate(QDate(clock.year, clock.month, clock.day));
    pmButton_->setChecked(clock.pm);
    amButton_->setChecked(!clock.pm);
    hourCombo_->setCurrentIndex(clock.hourIndex);
    // Set as text, not by index, because the list has only steps of five and a start at minute 07
    // has no entry.
    minuteCombo_->setEditText(Text(clock.minute));

    nameEdit_->setText(Text(event.name));

    const int duration = DurationEntryIndex(event.duration);
    // An index of -1 clears the field, so the text for an unlisted length has to follow it. 45
    // minutes then shows as "45 min", while a duration of -1 leaves the field empty.
    durationCombo_->setCurrentIndex(duration);
    if (duration < 0)
        durationCombo_->setEditText(event.duration == -1 ? QString()
                                                         : QStringLiteral("%1 min").arg(event.duration));

    locationCombo_->clear();
    FillLocationCombo(*locationCombo_);
    // A stored index outside the list falls back to the music folder, so locationIndex_ always
    // names a real entry that a cancelled choice can return to.
    locationIndex_ = event.locationIndex >= 0 && event.locationIndex < locationCombo_->count()
                         ? event.locationIndex
                         : kRecordToMusicFolder;
    locationCombo_->setCurrentIndex(locationIndex_);
    // A chosen file is kept as it was chosen; the folders are looked up.
    locationPath_ = locationIndex_ == kRecordToChosenFile ? event.location : resolveLocation_(locationIndex_);
}

// Stops at the first problem, in the order frequency, minute, then name and duration, so a person
// sees one message at a time.
bool CEventDialog::CheckEntries()
{
    if (!ParseFrequencyField(frequencyEdit_->text().toStdString(), GetBandChoice()))
        return Refuse(kFrequencyFieldMessage, frequencyEdit_);
    if (!ParseMinuteField(minuteCombo_->currentText().toStdString()))
        return Refuse(kMinuteFieldMessage, minuteCombo_);
    // The probe reads the duration text with the same method SaveToEvent uses, so what is checked
    // here is what will be stored.
    CSchedEvent probe;
    probe.SetDurationFromText(durationCombo_->currentText().toStdString());
    if (const std::optional<std::string> problem =
            EventEntryProblem(nameEdit_->text().toStdString(), probe.duration))
        return Refuse(*problem, probe.duration < 1 || probe.duration > kMaxEventMinutes
                                    ? static_cast<QWidget*>(durationCombo_)
                                    : nameEdit_);
    return true;
}

void CEventDialog::SaveToEvent(CSchedEvent& event)
{
    // The band is stored first because it decides how the frequency text is read: "98.5" on FM is
    // 98500 kHz.
    event.band = GetBandChoice();
    event.recurrence = repeatCombo_->currentIndex() < 0 ? kNonRecurring : repeatCombo_->currentIndex();
    event.frequency =
        ParseFrequencyField(frequencyEdit_->text().toStdString(), event.band).value_or(event.frequency);

    // The event is tied to a preset slot only if that preset has the frequency being saved. When a
    // person picks a preset and then types another frequency, the combo still shows the preset but
    // the event gets -1.
    const int slot = PresetSlotAt(*presetCombo_, presetCombo_->currentIndex());
    const Preset* preset = preferences_.GetPreset(slot);
    event.presetIndex = preset && preset->frequency == event.frequency ? slot : -1;

    event.format = CodecAt(*formatCombo_, formatCombo_->currentIndex());
    if (!event.format && formats_.defaultFormat)
        event.format = formats_.defaultFormat();

    event.broadcast = broadcastCheck_->isChecked();
    event.mute = muteCheck_->isChecked();
    event.record = recordCheck_->isChecked();

    const QDate date = calendar_->selectedDate();
    // After CheckEntries the minute is a number, so the 0 is only a fallback. A minute of 75 is
    // passed on as it is and rolls over: hour 3 PM with 75 becomes 16:15.
    const int minute = ParseMinuteField(minuteCombo_->currentText().toStdString()).value_or(0);
    event.start = ComposeLocalStart(date.year(), date.month(), date.day(), hourCombo_->currentIndex(),
                                    pmButton_->isChecked(), minute);

    event.name = nameEdit_->text().toStdString();
    event.SetDurationFromText(durationCombo_->currentText().toStdString());
    event.locationIndex = locationCombo_->currentIndex();
    // The combo index and this path belong together; LoadFromEvent and OnLocationChosen keep them
    // in step.
    event.location = locationPath_;
}

// Defined here because the header only declares IScheduleHost, and the unique_ptr needs the full
// type to delete it.
CEventDialog::~CEventDialog() = default;

// The entries as an event, checked as korvoctl checks one before adding it:
// a name too long for the folder once the start is added, a folder gone.
bool CEventDialog::CheckSchedulable()
{
    if (!host_ || !event_)
        return true;
    // Works on a copy, so a refusal leaves the edited event as it was. The copy also carries the
    // fields that this dialog does not show.
    CSchedEvent candidate(*event_);
    SaveToEvent(candidate);
    const std::string problem = CheckEvent(candidate, *host_);
    return problem.empty() || Refuse(problem, nameEdit_);
}

void CEventDialog::accept()
{
    // The order matters: CheckSchedulable saves the entries into its copy and needs them to have
    // passed CheckEntries. Returning without calling the base accept keeps the dialog open.
    if (!event_ || !CheckEntries() || !CheckSchedulable())
        return;
    SaveToEvent(*event_);
    QDialog::accept();
}

// Always answers false, so a check can report a problem and fail in a single return.
bool CEventDialog::Refuse(const std::string& message, QWidget* focus)
{
    prompter_.ShowMessage(message, "Event Information", MessageButtons::Ok, MessageIcon::Exclamation);
    focus->setFocus(Qt::OtherFocusReason);
    return false;
}

// --- Fields and handlers -------------------------------------------------------

Band CEventDialog::GetBandChoice() const
{
    return fmButton_->isChecked() ? kBandFM : kBandAM;
}

void CEventDialog::SetFrequencyField(int kHz)
{
    frequencyEdit_->setText(Text(FormatFrequencyField(kHz, GetBandChoice())));
}

void CEventDialog::FillPresets()
{
    // The text is read in the band just chosen, and the preset with that frequency is selected.
    // With an unreadable text, or no match, no preset is asked for. The frequency field itself is
    // not changed.
    const std::optional<int> shown =
        ParseFrequencyField(frequencyEdit_->text().toStdString(), GetBandChoice());
    FillPresetCombo(*presetCombo_, preferences_,
                    shown ? FindPreset(preferences_, *shown, GetBandChoice()) : -1, true);
}

void CEventDialog::UpdateEnables()
{
    const bool record = recordCheck_->isChecked();
    // Format and mute apply to recording and broadcasting alike, the location only to recording. A
    // disabled control keeps its value, and SaveToEvent still stores it.
    const bool processed = record || broadcastCheck_->isChecked();
    locationCombo_->setEnabled(record);
    muteCheck_->setEnabled(processed);
    formatCombo_->setEnabled(processed);
}

void CEventDialog::OnPresetChosen(int index)
{
    const Preset* preset = preferences_.GetPreset(PresetSlotAt(*presetCombo_, index));
    if (!preset)
        return;
    // A preset of the other band brings its band along, so the frequency
    // is shown, and stored, in the band it belongs to.
    const bool fm = IsFmBand(preset->band);
    // Both buttons are set before the frequency, since SetFrequencyField formats it for the band
    // they show.
    fmButton_->setChecked(fm);
    amBandButton_->setChecked(!fm);
    SetFrequencyField(preset->frequency);
}

void CEventDialog::OnFormatChosen(int index)
{
    ChooseFormatEntry(*formatCombo_, index, formatCommand_, preferences_, formats_, prompter_);
}

void CEventDialog::OnLocationChosen(int index)
{
    // Resolving may ask for a file, so it runs before anything is remembered. The combo already
    // shows the new entry at this point, which is why a cancelled choice has to set it back.
    const std::string path = resolveLocation_(index);
    // A cancelled file choice keeps the location chosen before.
    if (index == kRecordToChosenFile && path.empty()) {
        locationCombo_->setCurrentIndex(locationIndex_);
        return;
    }
    // An empty path is turned away only for a chosen file; for a folder entry it is stored as it
    // came.
    locationIndex_ = index;
    locationPath_ = path;
}

} // namespace korvo
