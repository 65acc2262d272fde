/*
 * Builds the preferences dialog and moves values between its controls and `fields`. The
 * constructor makes the controls once; each showing fills them from `fields` in InitDialog. The
 * combo boxes and a finished buffer length write into `fields` at once, while the other controls
 * are read only when accept() has passed its checks. Format commands run from the format list and
 * may put its selection back or move it. RunPreferencesCommand ties one dialog object to
 * CPreferencesCommand, which may show it repeatedly before it applies anything.
 */
#include "ui/panels/PreferencesDlg.h"

#include "app/Prompter.h"
#include "app/RadioController.h"
#include "app/RecordLocation.h"
#include "audio/IcecastSource.h"
#include "audio/TimeShiftRoom.h"
#include "settings/Preferences.h"
#include "ui/panels/CustomFormatDlg.h"
#include "ui/panels/DialogAccess.h"
#include "ui/panels/DialogButtons.h"
#include "ui/panels/LocationCombo.h"
#include "ui/panels/PreferencesRules.h"
#include "ui/panels/RemoveFormatDlg.h"
#include "ui/panels/SelectorCombos.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korvo {

namespace {

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

QString Id(int control)
{
    return QString::number(control);
}

// The number becomes the object name, so a control can be looked up with findChild, for example
// "1103" for the port edit.
template <typename Widget> Widget* Numbered(Widget* widget, int control)
{
    widget->setObjectName(Id(control));
    return widget;
}

// `value` is the button's id in the group and equals the value held in the field, so checkedId()
// can be stored without translation. Keep it at 0 or above: QButtonGroup reports -1 when nothing
// is checked. The button gets its parent once the layout belongs to a widget.
QRadioButton* AddRadio(QButtonGroup& group, QLayout& layout, const char* text, int control, int value)
{
    auto* button = Numbered(new QRadioButton(QString::fromLatin1(text)), control);
    group.addButton(button, value);
    layout.addWidget(button);
    return button;
}

} // namespace

// Dereferences GetPreferences(), so the controller must already have its preferences. They and the
// prompter are kept by reference and must outlive the dialog.
CPreferencesDlg::CPreferencesDlg(CRadioController& controller, Prompter& prompter, QWidget* parent)
    : CPreferencesDlg(*controller.GetPreferences(), FormatSource::Of(controller), prompter, parent)
{
}

CPreferencesDlg::CPreferencesDlg(CPreferences& preferences, FormatSource formats, Prompter& prompter,
                                 QWidget* parent)
    : QDialog(parent), preferences_(preferences), formats_(std::move(formats)), prompter_(prompter),
      formatCommand_(preferences, {}, {})
{
    // The member starts with empty questions and receives the real ones here. The lambdas run only
    // when a command entry is chosen, so they see the formats stored at that moment. An empty
    // optional means the person cancelled, and the command then changes nothing.
    SetFormatQuestions(
        [this]() -> std::optional<NewFormatAnswer> {
            CCustomFormatDlg dialog(formats_.first, this);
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
    setWindowTitle(QStringLiteral("Korvo Preferences"));
    BuildControls();
    // Has to follow BuildControls, since before it the dialog holds neither labels nor fields.
    LinkLabelsToFields(*this);
}

void CPreferencesDlg::SetFormatQuestions(CPreferencesFormatCommand::AskNewFormat askNew,
                                         CPreferencesFormatCommand::AskFormatToRemove askRemove)
{
    formatCommand_.SetQuestions(std::move(askNew), std::move(askRemove));
}

// --- Layout: the template's groups and rows, top to bottom ---------------

void CPreferencesDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(BuildTopRow());
    layout->addWidget(BuildTimeShiftGroup());
    layout->addWidget(BuildInstantRecordGroup());
    layout->addLayout(BuildMusicFolderRow());
    layout->addWidget(BuildRelayGroup());
    layout->addSpacing(6);
    layout->addWidget(MakeDialogButtons(*this));
    // The dialog keeps to its size hint and follows it when contents change, for instance when the
    // size label grows by its "kept" part.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QLayout* CPreferencesDlg::BuildTopRow()
{
    auto* fmBox = new QGroupBox(QStringLiteral("FM Frequencies"));
    auto* fmLayout = new QVBoxLayout(fmBox);
    fmGroup_ = new QButtonGroup(this);
    AddRadio(*fmGroup_, *fmLayout, "Odd", 1104, 0);
    AddRadio(*fmGroup_, *fmLayout, "Even", 1105, 1);
    AddRadio(*fmGroup_, *fmLayout, "Both", 1106, 2);

    colorCombo_ = Numbered(new QComboBox, 1116);
    for (const std::string& name : ColorSchemeNames())
        colorCombo_->addItem(Text(name));
    // `activated` fires only when the person picks an entry, not on setCurrentIndex, so filling
    // the control in InitDialog does not write back into `fields`. The other combo boxes rely on
    // the same signal.
    connect(colorCombo_, &QComboBox::activated, this, [this](int index) { fields.colorScheme = index; });
    largeGuiCheck_ = Numbered(new QCheckBox(QStringLiteral("Large GUI (Requires Radio Restart)")), 1107);
    portEdit_ = Numbered(new QLineEdit, 1103);
    portEdit_->setMaximumWidth(portEdit_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);

    auto* right = new QGridLayout;
    right->addWidget(new QLabel(QStringLiteral("Color Scheme:")), 0, 0);
    right->addWidget(colorCombo_, 0, 1, Qt::AlignLeft);
    right->addWidget(largeGuiCheck_, 1, 0, 1, 2);
    right->addWidget(new QLabel(QStringLiteral("Network Broadcast Port:")), 2, 0);
    right->addWidget(portEdit_, 2, 1, Qt::AlignLeft);

    auto* row = new QHBoxLayout;
    row->addWidget(fmBox);
    row->addSpacing(8);
    row->addLayout(right, 1);
    return row;
}

QWidget* CPreferencesDlg::BuildTimeShiftGroup()
{
    auto* box = new QGroupBox(QStringLiteral("TimeShift Settings"));
    timeShiftCheck_ = Numbered(new QCheckBox(QStringLiteral("Use Time Shift")), 1029);
    bufferEdit_ = Numbered(new QLineEdit, 1030);
    bufferEdit_->setMaximumWidth(bufferEdit_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) +
                                 16);
    // Fires on Return or when the edit loses focus, not on each keystroke, so the estimate does
    // not jump while a number is being typed.
    connect(bufferEdit_, &QLineEdit::editingFinished, this, &CPreferencesDlg::OnBufferLengthEdited);
    sizeLabel_ = Numbered(new QLabel(QStringLiteral("(?? MB)")), 1118);
    qualityCombo_ = Numbered(new QComboBox, 1080);
    for (const std::string& name : AudioQualityNames())
        qualityCombo_->addItem(Text(name));
    connect(qualityCombo_, &QComboBox::activated, this, [this](int index) {
        fields.audioQuality = index;
        UpdateSizeEstimate();
    });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Buffer length:")), 0, 0, Qt::AlignRight);
    auto* length = new QHBoxLayout;
    length->addWidget(bufferEdit_);
    length->addWidget(new QLabel(QStringLiteral("min")));
    length->addSpacing(12);
    length->addWidget(sizeLabel_);
    length->addStretch(1);
    grid->addLayout(length, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Audio Quality:")), 1, 0, Qt::AlignRight);
    grid->addWidget(qualityCombo_, 1, 1, Qt::AlignLeft);
    grid->setContentsMargins(24, 0, 0, 0);

    auto* layout = new QVBoxLayout(box);
    layout->addWidget(timeShiftCheck_);
    layout->addLayout(grid);
    return box;
}

QWidget* CPreferencesDlg::BuildInstantRecordGroup()
{
    auto* box = new QGroupBox(QStringLiteral("Instant Record"));
    sourceGroup_ = new QButtonGroup(this);
    auto* sources = new QVBoxLayout;
    sources->setSpacing(2);
    AddRadio(*sourceGroup_, *sources, "Always records live audio", 1120, 0);
    // The person cannot pick this source, but the button stays in the group with id 1, so that
    // value still has a button to show it.
    AddRadio(*sourceGroup_, *sources, "Records current listening", 1121, 1)->setEnabled(false);

    formatCombo_ = Numbered(new QComboBox, 1031);
    // Lets the list widen when a format with a longer mnemonic is added while the dialog is open.
    formatCombo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(formatCombo_, &QComboBox::activated, this, &CPreferencesDlg::OnFormatChosen);
    locationCombo_ = Numbered(new QComboBox, 1032);
    connect(locationCombo_, &QComboBox::activated, this, [this](int index) { fields.location = index; });

    // Sources and lists share one column, as in the template.
    auto* grid = new QGridLayout(box);
    grid->addLayout(sources, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Format:")), 1, 0, Qt::AlignRight);
    grid->addWidget(formatCombo_, 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Location:")), 2, 0, Qt::AlignRight);
    grid->addWidget(locationCombo_, 2, 1, Qt::AlignLeft);
    grid->setColumnMinimumWidth(0, 60);
    // The empty third column takes the spare width, which keeps labels and lists together on the
    // left.
    grid->setColumnStretch(2, 1);
    return box;
}

// Beyond the template: where broadcasts are relayed. The password field
// never shows the stored password, only that there is one.
QWidget* CPreferencesDlg::BuildRelayGroup()
{
    auto* box = new QGroupBox(QStringLiteral("Icecast Relay"));
    box->setObjectName(QStringLiteral("IcecastRelay"));
    relayUrlEdit_ = new QLineEdit;
    relayUrlEdit_->setObjectName(QStringLiteral("IcecastUrl"));
    relayUrlEdit_->setPlaceholderText(QStringLiteral("icecast://source@host:8000/radio.opus"));
    relayPasswordEdit_ = new QLineEdit;
    relayPasswordEdit_->setObjectName(QStringLiteral("IcecastPassword"));
    relayPasswordEdit_->setEchoMode(QLineEdit::Password);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("Server:")), 0, 0, Qt::AlignRight);
    grid->addWidget(relayUrlEdit_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password:")), 1, 0, Qt::AlignRight);
    grid->addWidget(relayPasswordEdit_, 1, 1);
    return box;
}

QLayout* CPreferencesDlg::BuildMusicFolderRow()
{
    folderEdit_ = Numbered(new QLineEdit, 1101);
    folderEdit_->setMinimumWidth(folderEdit_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 28);
    auto* browse = Numbered(new QPushButton(QStringLiteral("Browse")), 1017);
    // Push buttons in a QDialog are auto-default, so Return could otherwise press Browse instead
    // of OK.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &CPreferencesDlg::OnBrowse);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("My Music Directory:")));
    row->addWidget(folderEdit_, 1);
    row->addWidget(browse);
    return row;
}

// --- Opening and closing ---------------------------------------------------

int CPreferencesDlg::DoModal()
{
    InitDialog();
    return exec();
}

// `edited` is overwritten after Cancel too, and may then differ from what came in, because the
// combo boxes write at once. Callers must go by the result before using it. After OK the copy
// carries all entries into the next showing.
bool CPreferencesDlg::Edit(PreferencesFields& edited)
{
    fields = edited;
    const bool accepted = DoModal() == QDialog::Accepted;
    edited = fields;
    return accepted;
}

// Runs before each showing, so it must cope with controls that are already filled. None of the
// index changes here emits `activated`.
void CPreferencesDlg::InitDialog()
{
    PutExchangedFields();
    SelectInitialFormat();
    // Emptied first, so that a second showing does not start with the entries of the first.
    locationCombo_->clear();
    FillLocationCombo(*locationCombo_);
    locationCombo_->setCurrentIndex(fields.location);
    colorCombo_->setCurrentIndex(fields.colorScheme);
    bufferEdit_->setText(QString::number(fields.bufferMinutes));
    // The time-shift quality is fixed in this version.
    fields.audioQuality = kBestAudioQuality;
    qualityCombo_->setCurrentIndex(kBestAudioQuality);
    qualityCombo_->setEnabled(false);
    fields.instantRecordSource = 0;
    // Comes last because it reads the quality back from the combo box and needs the buffer length;
    // run earlier, it would copy a stale index into `fields`.
    UpdateSizeEstimate();
}

// Selects the entry whose text equals `fields.format`, or else the engine's default format. With
// the two commands at 0 and 1 followed by "A" and "B", a field of "B" selects index 3.
void CPreferencesDlg::SelectInitialFormat()
{
    FillFormatList(*formatCombo_, preferences_, formats_);
    std::vector<std::string> texts;
    for (int i = 0; i < formatCombo_->count(); ++i)
        texts.push_back(formatCombo_->itemText(i).toStdString());
    // `defaultFormat` may be an empty std::function, and calling that would throw.
    const CodecFormat* fallback = formats_.defaultFormat ? formats_.defaultFormat() : nullptr;
    formatCombo_->setCurrentIndex(
        InitialFormatIndex(texts, fields.format, FindFormatIndex(fallback, *formatCombo_)));
    // Remembered so that OnFormatChosen can return to it when a command is cancelled or refused.
    formatIndexBeforeCommand_ = formatCombo_->currentIndex();
    // Lower indexes are the two commands, or -1 for no selection. Their text must not become the
    // format, so the field then keeps its mnemonic.
    if (formatIndexBeforeCommand_ >= kFirstFormatIndex)
        fields.format = formatCombo_->currentText().toStdString();
}

// Also copies the combo box's quality into `fields`, so the combo box must be set before this is
// called. When the free room cannot be determined, the largest buffer size takes its place in the
// estimate.
void CPreferencesDlg::UpdateSizeEstimate()
{
    fields.audioQuality = qualityCombo_->currentIndex();
    const std::uint64_t room = TimeShiftCacheRoomBytes().value_or(kTimeShiftLargestBytes);
    sizeLabel_->setText(Text(FormatSizeEstimate(fields.bufferMinutes, fields.audioQuality, room)));
    sizeLabel_->setToolTip(Text(SizeEstimateTip(fields.bufferMinutes, fields.audioQuality, room)));
}

void CPreferencesDlg::PutExchangedFields()
{
    timeShiftCheck_->setChecked(fields.useTimeShift);
    // button() gives null for an id outside the group, for example a stored value of 7; the group
    // then stays as it was.
    if (QAbstractButton* button = fmGroup_->button(fields.fmFrequencies))
        button->setChecked(true);
    if (QAbstractButton* button = sourceGroup_->button(fields.instantRecordSource))
        button->setChecked(true);
    largeGuiCheck_->setChecked(fields.largeGui);
    portEdit_->setText(QString::number(fields.broadcastPort));
    folderEdit_->setText(Text(fields.musicFolder));
    relayUrlEdit_->setText(Text(fields.icecastUrl));
    relayPasswordEdit_->setText(Text(fields.icecastPassword));
    // An empty password keeps the stored one, so the hint tells the person that leaving the field
    // blank loses nothing.
    relayPasswordEdit_->setPlaceholderText(fields.icecastPasswordStored ? QStringLiteral("(stored)")
                                                                        : QString());
}

// Leaves out the port, which accept() stores from its parsed value. The format, location and
// colour are missing too, as their handlers have already written them.
void CPreferencesDlg::TakeExchangedFields()
{
    fields.useTimeShift = timeShiftCheck_->isChecked();
    // checkedId() is -1 when no button is checked; the field then keeps its old value.
    if (fmGroup_->checkedId() >= 0)
        fields.fmFrequencies = fmGroup_->checkedId();
    if (sourceGroup_->checkedId() >= 0)
        fields.instantRecordSource = sourceGroup_->checkedId();
    fields.largeGui = largeGuiCheck_->isChecked();
    fields.musicFolder = folderEdit_->text().toStdString();
    fields.icecastUrl = relayUrlEdit_->text().trimmed().toStdString();
    // Taken as typed, unlike the address above, because blanks may belong to a password.
    fields.icecastPassword = relayPasswordEdit_->text().toStdString();
}

// Both checks come before the first write to `fields`, so a refused OK changes nothing there. It
// also returns without QDialog::accept(), which leaves the dialog open with the focus on the edit
// to correct.
void CPreferencesDlg::accept()
{
    const std::optional<int> port = ParseBroadcastPort(portEdit_->text().toStdString());
    if (!port) {
        prompter_.ShowMessage(BroadcastPortMessage(), "Korvo Preferences", MessageButtons::Ok,
                              MessageIcon::Exclamation);
        portEdit_->setFocus(Qt::OtherFocusReason);
        portEdit_->selectAll();
        return;
    }
    const std::string relayUrl = relayUrlEdit_->text().trimmed().toStdString();
    IcecastTarget relay;
    std::string relayError;
    // An empty address means no relay and is not parsed. The parsed target serves only this check;
    // what gets stored is the text.
    if (!relayUrl.empty() && !ParseIcecastUrl(relayUrl, relay, relayError)) {
        prompter_.ShowMessage("The Icecast relay cannot be used: " + relayError + ".", "Korvo Preferences",
                              MessageButtons::Ok, MessageIcon::Exclamation);
        relayUrlEdit_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The buffer length as typed, even when OK came by the keyboard.
    OnBufferLengthEdited();
    fields.broadcastPort = *port;
    TakeExchangedFields();
    QDialog::accept();
}

// --- Handlers ----------------------------------------------------------------

void CPreferencesDlg::OnBrowse()
{
    // When no folder was chosen, all controls stay as they are.
    if (!BrowseForFolder(prompter_, "My Music Directory", fields.musicFolder))
        return;
    // The chosen folder goes in; every exchanged control shows its field
    // again.
    PutExchangedFields();
}

// Qt has already moved the list to the chosen entry, so a cancelled or refused command would leave
// it standing on "New Format" or "Remove Format". The earlier index is put back and
// `fields.format` is left alone. After an added or removed format the list has been refilled, and
// the field follows the entry it now stands on.
void CPreferencesDlg::OnFormatChosen(int index)
{
    const FormatCommandOutcome outcome =
        ChooseFormatEntry(*formatCombo_, index, formatCommand_, preferences_, formats_, prompter_);
    if (outcome == FormatCommandOutcome::Cancelled || outcome == FormatCommandOutcome::Refused)
        formatCombo_->setCurrentIndex(formatIndexBeforeCommand_);
    else if (formatCombo_->currentIndex() >= kFirstFormatIndex)
        fields.format = formatCombo_->currentText().toStdString();
    formatIndexBeforeCommand_ = formatCombo_->currentIndex();
}

// Takes the number at the start of the text: "30 min" gives 30. Text without one, such as "abc",
// leaves the last good length in place, and the estimate is shown for that.
void CPreferencesDlg::OnBufferLengthEdited()
{
    if (const std::optional<int> minutes = ReadLeadingInt(bufferEdit_->text().toStdString()))
        fields.bufferMinutes = *minutes;
    UpdateSizeEstimate();
}

// --- The command around the dialog -------------------------------------------

bool RunPreferencesCommand(CRadioController& controller, CUiState& uiState, Prompter& prompter,
                           PreferencesCommandHooks hooks, QWidget* owner)
{
    // May live on the stack, since the call below returns only when the whole command has
    // finished.
    CControllerPreferencesHost host(controller);
    return RunPreferencesCommand(*controller.GetPreferences(), FormatSource::Of(controller), uiState, host,
                                 prompter, std::move(hooks), owner);
}

bool RunPreferencesCommand(CPreferences& preferences, FormatSource formats, CUiState& uiState,
                           IPreferencesHost& host, Prompter& prompter, PreferencesCommandHooks hooks,
                           QWidget* owner)
{
    // One dialog object for every showing, so a refused folder comes back
    // with everything that was entered.
    CPreferencesDlg dialog(preferences, std::move(formats), prompter, owner);
    // Replaces any showDialog the caller supplied, and must be set before `hooks` is moved away.
    // Capturing by reference holds because the dialog is declared before the command and so
    // outlives it.
    hooks.showDialog = [&dialog](PreferencesFields& fields) { return dialog.Edit(fields); };
    CPreferencesCommand command(preferences, uiState, host, prompter, std::move(hooks));
    return command.Run();
}

} // namespace korvo
