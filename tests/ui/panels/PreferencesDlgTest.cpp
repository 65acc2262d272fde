#include "ui/panels/PreferencesDlg.h"

#include "audio/FormatList.h"
#include "settings/Preferences.h"
#include "settings/UiState.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TempDir.h"
#include "tests/ui/panels/OpenListShot.h"
#include "ui/panels/SelectorCombos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace korvo {
namespace {

class PreferencesDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GE(preferences.LoadPreferences(), 0);
        // Only the fields are filled here. InitDialog is left to the tests, so they can change
        // fields before the controls are set from them.
        dialog.fields.bufferMinutes = 30;
        dialog.fields.broadcastPort = 1703;
        dialog.fields.musicFolder = "/home/me/Music";
        dialog.fields.format = "Better (WMA 96 kbps)";
        dialog.fields.fmFrequencies = 2;
    }

    template <typename Widget> Widget* Control(int id)
    {
        // The object name is the decimal id. A lookup under the wrong widget type also gives null,
        // and the recorded id tells which control was asked for.
        auto* widget = dialog.findChild<Widget*>(QString::number(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
    QComboBox* Formats() { return Control<QComboBox>(1031); }
    // What a person's choice in a list does.
    static void Choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit this signal, and the dialog's reaction to a chosen row
        // depends on it.
        emit combo->activated(index);
    }
    QString SizeText() { return Control<QLabel>(1118)->text(); }

    test::TempDir home;
    test::ScopedEnv config{"XDG_CONFIG_HOME", home / "config"};
    CPreferences preferences;
    CFormatList engineFormats;
    test::ScriptedPrompter prompter;
    CPreferencesDlg dialog{preferences, FormatSource::Of(engineFormats), prompter};
};

TEST_F(PreferencesDlgTest, SizeEstimateUsesTheBestQualityWhichCannotBeChanged)
{
    dialog.InitDialog();
    // The best quality takes about 10.909 MB a minute, so 30 minutes come to 327.3 MB.
    EXPECT_EQ(SizeText(), "(327.3 MB)");
    EXPECT_EQ(Control<QComboBox>(1080)->currentText(), "Best");
    EXPECT_FALSE(Control<QComboBox>(1080)->isEnabled());

    dialog.fields.bufferMinutes = 10240;
    // Quality 0 is overwritten with 3 by InitDialog, so the estimate below still uses the best
    // rate: 10240 times 10.909 is about 111709.1 MB.
    dialog.fields.audioQuality = 0;
    dialog.InitDialog();
    // More than the buffer keeps (32 bits at most, less on a fuller disk):
    // the estimate says what is kept.
    const std::string capped = SizeText().toStdString();
    // Searching backwards from position 0 tests for a prefix. The amount kept depends on the free
    // disk space, so only the text around it is compared.
    EXPECT_EQ(capped.rfind("(111709.1 MB, ", 0), 0u) << capped;
    EXPECT_NE(capped.find(" MB kept)"), std::string::npos) << capped;
    EXPECT_EQ(dialog.fields.audioQuality, 3);
}

TEST_F(PreferencesDlgTest, BufferLengthIsReadWhenTheEditIsLeftOrAtOk)
{
    dialog.InitDialog();
    QLineEdit* buffer = Control<QLineEdit>(1030);
    buffer->setText("60");
    // setText does not emit this signal, so leaving the edit is played by hand.
    emit buffer->editingFinished();
    EXPECT_EQ(SizeText(), "(654.5 MB)");
    buffer->setText("lots");
    emit buffer->editingFinished();
    EXPECT_EQ(dialog.fields.bufferMinutes, 60); // not a number: kept

    buffer->setText("30"); // typed, then OK at once
    // No editingFinished was sent for the 30, so accept has to read the edit itself.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.fields.bufferMinutes, 30);
    EXPECT_EQ(SizeText(), "(327.3 MB)");
}

TEST_F(PreferencesDlgTest, ControlsShowTheFieldsAndOkTakesThemBack)
{
    // These values differ from those in SetUp, so a control that was not filled from its field
    // would be noticed.
    dialog.fields.useTimeShift = true;
    dialog.fields.largeGui = true;
    dialog.fields.fmFrequencies = 1;
    dialog.fields.location = 2;
    dialog.fields.colorScheme = 3;
    dialog.InitDialog();
    EXPECT_TRUE(Control<QCheckBox>(1029)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(1107)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(1105)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(1120)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(1121)->isEnabled());
    EXPECT_EQ(Control<QComboBox>(1032)->currentText(), "Documents");
    EXPECT_EQ(Control<QComboBox>(1116)->currentText(), "Black");
    EXPECT_EQ(Control<QLineEdit>(1103)->text(), "1703");
    EXPECT_EQ(Control<QLineEdit>(1101)->text(), "/home/me/Music");

    Control<QCheckBox>(1029)->setChecked(false);
    // Buttons 1104, 1105 and 1106 stand for the values 0, 1 and 2 of fmFrequencies.
    Control<QRadioButton>(1104)->setChecked(true);
    Choose(Control<QComboBox>(1032), 3);
    Choose(Control<QComboBox>(1116), 5);
    // Blanks around the number are ignored, so this is read as 2000.
    Control<QLineEdit>(1103)->setText(" 2000 ");
    Control<QLineEdit>(1101)->setText("/tmp/Radio");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.fields.useTimeShift);
    EXPECT_EQ(dialog.fields.fmFrequencies, 0);
    EXPECT_EQ(dialog.fields.location, 3);
    EXPECT_EQ(dialog.fields.colorScheme, 5); // Turquois
    EXPECT_EQ(dialog.fields.broadcastPort, 2000);
    EXPECT_EQ(dialog.fields.musicFolder, "/tmp/Radio");
}

TEST_F(PreferencesDlgTest, AnUnusableRelayServerIsRefusedAndTheStoredPasswordNeverShown)
{
    dialog.fields.icecastPasswordStored = true;
    dialog.InitDialog();
    dialog.show();
    auto* url = dialog.findChild<QLineEdit*>(QStringLiteral("IcecastUrl"));
    auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("IcecastPassword"));
    ASSERT_TRUE(url && password);
    EXPECT_EQ(QLineEdit::Password, password->echoMode());
    EXPECT_EQ(QString(), password->text());
    EXPECT_EQ(QStringLiteral("(stored)"), password->placeholderText());
    url->setText(QStringLiteral("icecast://source:secret@radio.lan:8000/korvo.opus"));
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), url);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_NE(prompter.messages[0].text.find("must not hold the password"), std::string::npos);
    EXPECT_EQ(prompter.messages[0].text.find("secret"), std::string::npos);
    url->setText(QStringLiteral(" icecast://source@radio.lan:8000/korvo.mp3 "));
    password->setText(QStringLiteral("new-one"));
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ("icecast://source@radio.lan:8000/korvo.mp3", dialog.fields.icecastUrl);
    EXPECT_EQ("new-one", dialog.fields.icecastPassword);
}

TEST_F(PreferencesDlgTest, PortOutOfRangeIsRefusedWithTheFocusOnIt)
{
    dialog.InitDialog();
    dialog.show();
    QLineEdit* port = Control<QLineEdit>(1103);
    // One port below the range, one above it, one that is no number and one left empty.
    for (const char* text : {"80", "32001", "http", ""}) {
        port->setText(text);
        // The focus is moved away first; otherwise it could already be on the port and the check
        // below would prove nothing.
        Control<QLineEdit>(1101)->setFocus();
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible()) << text;
        EXPECT_EQ(dialog.focusWidget(), port) << text;
    }
    ASSERT_EQ(prompter.messages.size(), 4u);
    EXPECT_NE(prompter.messages[0].text.find("1500 and 32000"), std::string::npos);
    EXPECT_EQ(prompter.messages[0].icon, MessageIcon::Exclamation);
    // Four refused attempts have not changed the field.
    EXPECT_EQ(dialog.fields.broadcastPort, 1703);
    // The upper limit itself is allowed.
    port->setText("32000");
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.fields.broadcastPort, 32000);
}

TEST_F(PreferencesDlgTest, BrowseTakesTheFolderAndResetsTheOtherExchangedControls)
{
    dialog.InitDialog();
    // Unsaved edits in three controls, whose fields still hold 1703, off and 2.
    Control<QLineEdit>(1103)->setText("9999");
    Control<QCheckBox>(1029)->setChecked(true);
    Control<QRadioButton>(1104)->setChecked(true);

    prompter.folderAnswers.push_back(std::nullopt); // cancelled: nothing changes
    Control<QPushButton>(1017)->click();
    EXPECT_EQ(Control<QLineEdit>(1103)->text(), "9999");

    prompter.folderAnswers.push_back("/media/radio");
    Control<QPushButton>(1017)->click();
    ASSERT_EQ(prompter.folderRequests.size(), 2u);
    EXPECT_EQ(prompter.folderRequests[1].first, "My Music Directory");
    // The picker starts from the folder that the dialog currently holds.
    EXPECT_EQ(prompter.folderRequests[1].second, "/home/me/Music");
    EXPECT_EQ(Control<QLineEdit>(1101)->text(), "/media/radio");
    // Taking a folder refills these controls from their fields, so the typed 9999 gives way to
    // 1703 and the check box and FM choice go back too.
    EXPECT_EQ(Control<QLineEdit>(1103)->text(), "1703");
    EXPECT_FALSE(Control<QCheckBox>(1029)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(1106)->isChecked());
}

TEST_F(PreferencesDlgTest, FormatListStartsWithTheCommandsAndSelectsTheStoredFormat)
{
    dialog.fields.format = "WAV (Uncompressed)";
    dialog.InitDialog();
    QComboBox* formats = Formats();
    ASSERT_EQ(formats->count(), 2 + static_cast<int>(CPreferences::BuiltInFormats().size()));
    EXPECT_EQ(formats->itemText(0), "New Format");
    EXPECT_EQ(formats->itemText(1), "Remove Format");
    EXPECT_EQ(formats->currentText(), "WAV (Uncompressed)");
}

TEST_F(PreferencesDlgTest, AStoredFormatNoLongerListedSelectsTheDefaultFormat)
{
    dialog.fields.format = "High"; // an older file's format
    dialog.InitDialog();
    // "High" is not in the stored list, so the selection falls back to the row of the engine's
    // default codec.
    EXPECT_EQ(CodecAt(*Formats(), Formats()->currentIndex()), engineFormats.Default());
    EXPECT_EQ(Formats()->currentText(), "Better (WMA 96 kbps)");
    // The field is corrected as well, so an OK without further changes would not store the unknown
    // name again.
    EXPECT_EQ(dialog.fields.format, "Better (WMA 96 kbps)");

    // Without the default format in the list: the first format.
    preferences.RemoveFormat("Better (WMA 96 kbps)");
    dialog.fields.format = "High";
    dialog.InitDialog();
    // Row 2 is the first one after the two commands.
    EXPECT_EQ(Formats()->currentIndex(), 2);
    EXPECT_EQ(dialog.fields.format, "Good (WMA 64 kbps)");
}

TEST_F(PreferencesDlgTest, ANewFormatIsSavedAtOnceAndKeptAfterCancel)
{
    const CodecFormat* wav = engineFormats.Find("WAV Format");
    dialog.SetFormatQuestions(
        [wav] {
            return std::optional<NewFormatAnswer>(NewFormatAnswer{"Archive", wav});
        },
        {});
    dialog.InitDialog();
    Choose(Formats(), 0);
    EXPECT_EQ(Formats()->currentText(), "Archive");
    // New formats are appended, so the existing rows keep their positions.
    EXPECT_EQ(Formats()->currentIndex(), Formats()->count() - 1);
    EXPECT_EQ(dialog.fields.format, "Archive");
    // Cancelling comes after the format was added and must not take it back.
    dialog.reject();

    // Reads the file again, because the dialog's own preferences object would show the format even
    // if it had not been saved.
    CPreferences reread;
    ASSERT_GE(reread.LoadPreferences(), 0);
    EXPECT_EQ(reread.GetFormatDescription("Archive"), "WAV Format");
    EXPECT_EQ(reread.GetInstRecordFmt(), "Better (WMA 96 kbps)"); // the dialog stores nothing else
}

TEST_F(PreferencesDlgTest, ACancelledCommandGoesBackToTheFormatChosenBefore)
{
    dialog.SetFormatQuestions([] { return std::optional<NewFormatAnswer>(); },
                              [] { return std::optional<std::string>(); });
    dialog.InitDialog();
    Choose(Formats(), 4); // "Best (WMA 128 kbps)"
    Choose(Formats(), 0);
    EXPECT_EQ(Formats()->currentText(), "Best (WMA 128 kbps)");
    Choose(Formats(), 1);
    EXPECT_EQ(Formats()->currentText(), "Best (WMA 128 kbps)");
    EXPECT_EQ(dialog.fields.format, "Best (WMA 128 kbps)");
    EXPECT_EQ(preferences.GetFormats().size(), CPreferences::BuiltInFormats().size());
}

TEST_F(PreferencesDlgTest, AFormatTheListCannotHoldIsRefusedWithAMessage)
{
    const CodecFormat* wav = engineFormats.Find("WAV Format");
    dialog.SetFormatQuestions(
        [wav] {
            return std::optional<NewFormatAnswer>(NewFormatAnswer{std::string(1500, 'n'), wav});
        },
        {});
    dialog.InitDialog();
    Choose(Formats(), 4); // "Best (WMA 128 kbps)"
    Choose(Formats(), 0);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, kFormatListFullText);
    EXPECT_EQ(Formats()->currentText(), "Best (WMA 128 kbps)");
    EXPECT_EQ(preferences.GetFormats().size(), CPreferences::BuiltInFormats().size());
    CPreferences reread;
    EXPECT_GE(reread.LoadPreferences(), 0);
    EXPECT_EQ(reread.GetFormats().size(), CPreferences::BuiltInFormats().size());
}

TEST_F(PreferencesDlgTest, RemovingAFormatSelectsTheFirstFormat)
{
    dialog.SetFormatQuestions({}, [] { return std::optional<std::string>("Good (WMA 64 kbps)"); });
    dialog.InitDialog();
    Choose(Formats(), 1);
    EXPECT_EQ(Formats()->count(), 1 + static_cast<int>(CPreferences::BuiltInFormats().size()));
    EXPECT_EQ(Formats()->currentIndex(), 2);
    EXPECT_EQ(dialog.fields.format, "Better (WMA 96 kbps)");
    CPreferences reread;
    ASSERT_GE(reread.LoadPreferences(), 0);
    EXPECT_EQ(reread.GetFormatDescription("Good (WMA 64 kbps)"), "");
}

TEST_F(PreferencesDlgTest, ShowingAgainKeepsWhatWasEntered)
{
    dialog.InitDialog();
    // Row 5 is the uncompressed WAV format, the last of the four.
    Choose(Formats(), 5);
    Choose(Control<QComboBox>(1116), 1);
    Control<QLineEdit>(1101)->setText("/not/usable");
    dialog.accept();
    // InitDialog fills the controls from the fields, so the entries come back only because accept
    // had stored them there.
    dialog.InitDialog(); // the command shows the same dialog after a refused folder
    EXPECT_EQ(Formats()->currentText(), "WAV (Uncompressed)");
    EXPECT_EQ(Control<QComboBox>(1116)->currentText(), "Red");
    EXPECT_EQ(Control<QLineEdit>(1101)->text(), "/not/usable");
}

TEST_F(PreferencesDlgTest, Screenshot)
{
    dialog.InitDialog();
    dialog.show();
    // The picture goes to the working directory. Grabbing after show gives the laid-out dialog,
    // whose widths the loops below compare with the size hints.
    const QString path = QString::fromStdString(std::filesystem::current_path() / "preferences-dialog.png");
    EXPECT_TRUE(dialog.grab().save(path));
    // Every text fits its control.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
}

// The instant-record format list open, for the documentation: the open
// formats follow the WMA and WAV entries. Saved in $KORVO_SCREENSHOT_DIR
// when set (scripts/screenshots), else in the test's folder.
TEST_F(PreferencesDlgTest, FormatListScreenshot)
{
    dialog.InitDialog();
    dialog.show();
    QCoreApplication::processEvents();
    ASSERT_GE(Formats()->findText("Opus 96 kbps"), 0);
    const QImage picture = test::GrabWithOpenList(dialog, *Formats());
    const QByteArray dir = qgetenv("KORVO_SCREENSHOT_DIR");
    const std::string folder = dir.isEmpty() ? std::filesystem::current_path().string() : dir.toStdString();
    EXPECT_TRUE(picture.save(QString::fromStdString(folder + "/preferences-formats.png"), "PNG"));
    EXPECT_GT(picture.height(), dialog.height() / 2);
}

// Plays one action on each preferences dialog as it is shown, after the
// dialog's own event loop has started.
class DialogScript : public QObject {
public:
    explicit DialogScript(std::deque<std::function<void(CPreferencesDlg&)>> actions)
        : actions_(std::move(actions))
    {
        // The command creates its dialog itself, so the test has no pointer to it. A filter on the
        // application sees the events of all its objects and can pick the dialog out.
        qApp->installEventFilter(this);
    }
    ~DialogScript() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<CPreferencesDlg*>(watched);
        // Once the actions are used up, further showings are neither counted nor answered, so a
        // test must supply one action per expected showing.
        if (dialog && event->type() == QEvent::Show && !actions_.empty()) {
            ++shown;
            // The zero timer fires only when the dialog's event loop is running. The dialog is its
            // context object, so the action is dropped if the dialog is destroyed first, and the
            // action is copied before the queue lets go of it.
            QTimer::singleShot(0, dialog, [dialog, action = actions_.front()] { action(*dialog); });
            actions_.pop_front();
        }
        // Nothing is swallowed; the show event goes on to the dialog as usual.
        return false;
    }

private:
    std::deque<std::function<void(CPreferencesDlg&)>> actions_;
};

class NullHost final : public IPreferencesHost {
public:
    std::int32_t GetVolume() override { return 0; }
    void SetVolume(std::int32_t) override {}
    void Close() override {}
    void Open() override { ++opened; }
    Band GetBand() override { return kBandFM; }
    void SetBroadcastPort(int) override {}
    void SetRecordFromTimeShift(bool) override {}
    void SetTimeShiftQuality(int) override {}
    void SetTimeShiftBufferSize(unsigned) override {}
    void SetTimeShift(bool) override {}
    // Counts Open as a sign that settings were applied, since a refused or cancelled dialog must
    // not get that far.
    int opened = 0;
};

TEST_F(PreferencesDlgTest, TheCommandShowsTheDialogAgainAfterARefusedFolder)
{
    CUiState uiState;
    ASSERT_GE(uiState.LoadUiState(), 0);
    NullHost host;
    test::WriteFile(home / "file", "x");
    // Must exist before the command starts, because the call below does not return until the
    // dialog has been answered. The first action enters a plain file as the folder, and the second
    // corrects it.
    DialogScript script(
        {[this](CPreferencesDlg& shown) {
             shown.findChild<QLineEdit*>("1101")->setText(QString::fromStdString(home / "file"));
             Choose(shown.findChild<QComboBox*>("1116"), 5);
             shown.accept();
         },
         [this](CPreferencesDlg& shown) {
             // Shown again as the person left it.
             EXPECT_EQ(shown.findChild<QLineEdit*>("1101")->text().toStdString(), home / "file");
             EXPECT_EQ(shown.findChild<QComboBox*>("1116")->currentText(), "Turquois");
             shown.findChild<QLineEdit*>("1101")->setText(QString::fromStdString(home / "Music"));
             shown.accept();
         }});
    ASSERT_TRUE(RunPreferencesCommand(preferences, FormatSource::Of(engineFormats), uiState, host, prompter,
                                      {}, nullptr));
    EXPECT_EQ(script.shown, 2);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "MyMusic directory is an invalid location.");
    // OK was pressed twice, but the engine reopened only for the accepted one.
    EXPECT_EQ(host.opened, 1);
    CPreferences reread;
    ASSERT_GE(reread.LoadPreferences(), 0);
    // The color was chosen only in the first, refused showing, so it lasted through to the save.
    EXPECT_EQ(reread.GetBkColor(), 5);
    EXPECT_EQ(reread.GetMyMusicDir(), home / "Music");
}

TEST_F(PreferencesDlgTest, TheCommandCancelledStoresNothing)
{
    CUiState uiState;
    ASSERT_GE(uiState.LoadUiState(), 0);
    NullHost host;
    DialogScript script({[](CPreferencesDlg& shown) {
        Choose(shown.findChild<QComboBox*>("1116"), 2);
        // Cancels after a color was picked, so any trace of color 2 below would mean that the
        // choice had leaked out of the dialog.
        shown.reject();
    }});
    EXPECT_FALSE(RunPreferencesCommand(preferences, FormatSource::Of(engineFormats), uiState, host, prompter,
                                       {}, nullptr));
    // The engine was never reopened, so the cancel ended the command before it applied anything.
    EXPECT_EQ(host.opened, 0);
    EXPECT_EQ(preferences.GetBkColor(), 0);
}

} // namespace
} // namespace korvo
