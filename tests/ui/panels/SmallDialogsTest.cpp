// The preset and format dialogs and the about box, answered in process.
#include "audio/FormatList.h"
#include "audio/OpenFormats.h"
#include "settings/Preferences.h"
#include "tests/ui/panels/ModalAnswer.h"
#include "ui/panels/AboutDlg.h"
#include "ui/panels/CustomFormatDlg.h"
#include "ui/panels/PresetInfoDlg.h"
#include "ui/panels/RemoveFormatDlg.h"
#include "ui/panels/RemovePresetDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace korvo {
namespace {

using test::WhenModalOpens;

// Looks a control up by its object name, which in these dialogs is mostly a number such as "1050".
// A missing control is recorded with its id as a non-fatal failure and null is still returned, so
// callers that dereference at once rely on the id existing.
template <typename T> T* Control(QWidget& dialog, const char* id)
{
    T* control = dialog.findChild<T*>(QString::fromLatin1(id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// QPushButton::click() does nothing on a disabled button, so a click meant to close a dialog needs
// the button enabled. In these dialogs "1" confirms and "2" cancels.
void Click(QWidget& dialog, const char* button)
{
    Control<QPushButton>(dialog, button)->click();
}

TEST(PresetInfoDlgTest, ShowsTheCallersFieldsAndHandsBackWhatWasEntered)
{
    CPresetInfoDlg dialog;
    dialog.prompt = "Preset #3";
    dialog.mnemonic = "Old";
    // The leading space has to reach the edit box untrimmed.
    dialog.frequencyText = " 98.7";
    // The answer is registered before DoModal(), which does not return until the dialog closes.
    // The last step of the answer must therefore close it.
    WhenModalOpens<CPresetInfoDlg>([](CPresetInfoDlg& shown) {
        EXPECT_EQ(shown.windowTitle(), "Preset Info");
        EXPECT_EQ(Control<QLabel>(shown, "1048")->text(), "Preset #3");
        EXPECT_EQ(Control<QLineEdit>(shown, "1050")->text(), "Old");
        EXPECT_EQ(Control<QLineEdit>(shown, "1049")->text(), " 98.7");
        Control<QLineEdit>(shown, "1050")->setText("Jazz FM");
        Control<QLineEdit>(shown, "1049")->setText("101.1");
        Click(shown, "1");
    });

    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    EXPECT_EQ(dialog.mnemonic, "Jazz FM");
    EXPECT_EQ(dialog.frequencyText, "101.1");
}

// The edit box is changed before cancelling, which shows that typed text reaches the public field
// on OK and not while typing.
TEST(PresetInfoDlgTest, CancelKeepsTheFields)
{
    CPresetInfoDlg dialog;
    dialog.mnemonic = "Old";
    WhenModalOpens<CPresetInfoDlg>([](CPresetInfoDlg& shown) {
        Control<QLineEdit>(shown, "1050")->setText("New");
        Click(shown, "2");
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    EXPECT_EQ(dialog.mnemonic, "Old");
}

// Stores presets in slots 0 and 5 with a gap between them, so that a position in the combo box
// cannot be mistaken for a slot number.
class RemovePresetDlgTest : public ::testing::Test {
protected:
    RemovePresetDlgTest()
    {
        preferences.SetPreset(0, kBandFM, 98700, "Jazz");
        preferences.SetPreset(5, kBandFM, 101100, "Rock");
    }
    CPreferences preferences;
};

TEST_F(RemovePresetDlgTest, ListsTheBlankAndTheStoredPresetsWithTheCurrentOneChosen)
{
    CRemovePresetDlg dialog(preferences, 5);
    WhenModalOpens<CRemovePresetDlg>([](CRemovePresetDlg& shown) {
        EXPECT_EQ(shown.windowTitle(), "Remove Preset");
        EXPECT_EQ(Control<QLabel>(shown, "1020")->text(), "Select Preset to Delete:");
        EXPECT_EQ(Control<QPushButton>(shown, "1")->text(), "Remove");
        auto* presets = Control<QComboBox>(shown, "1044");
        // One blank entry plus two stored presets. Index 1 is slot 0 and index 2 is slot 5, so the
        // current slot 5 shows up as index 2.
        EXPECT_EQ(presets->count(), 3);
        EXPECT_EQ(presets->itemText(0), "");
        EXPECT_EQ(presets->currentIndex(), 2);
        presets->setCurrentIndex(1);
        Click(shown, "1");
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    // Index 1 was picked and comes back as slot 0, the slot behind the entry rather than its place
    // in the list.
    EXPECT_EQ(dialog.ChosenSlot(), 0);
}

TEST_F(RemovePresetDlgTest, TheBlankEntryOrCancelChoosesNoSlot)
{
    // A current slot of -1 matches no stored preset, so the dialog starts on the blank entry.
    CRemovePresetDlg blank(preferences, -1);
    WhenModalOpens<CRemovePresetDlg>([](CRemovePresetDlg& shown) {
        EXPECT_EQ(Control<QComboBox>(shown, "1044")->currentIndex(), 0);
        Click(shown, "1");
    });
    EXPECT_EQ(blank.DoModal(), QDialog::Accepted);
    // OK on the blank entry still returns Accepted. A caller has to test ChosenSlot() for -1 as
    // well as the dialog result before removing anything.
    EXPECT_EQ(blank.ChosenSlot(), -1);

    // Slot 5 is preselected here, yet after Cancel the answer is -1: the selection counts only
    // once it has been accepted.
    CRemovePresetDlg cancelled(preferences, 5);
    WhenModalOpens<CRemovePresetDlg>([](CRemovePresetDlg& shown) { Click(shown, "2"); });
    EXPECT_EQ(cancelled.DoModal(), QDialog::Rejected);
    EXPECT_EQ(cancelled.ChosenSlot(), -1);
}

TEST(CustomFormatDlgTest, HandsBackTheMnemonicAndTheChosenEngineFormat)
{
    // The list begins with the WAV format, followed by the two configurations in the order given,
    // so index 2 is the 32000 bit/s mono one.
    CFormatList codecs({{64000, 44100, 2}, {32000, 44100, 1}});
    CCustomFormatDlg dialog(codecs.First());
    dialog.prompt = "Name the format";
    WhenModalOpens<CCustomFormatDlg>([](CCustomFormatDlg& shown) {
        EXPECT_EQ(shown.windowTitle(), "Custom Format Info");
        EXPECT_EQ(Control<QLabel>(shown, "1020")->text(), "Name the format");
        auto* list = Control<QComboBox>(shown, "1031");
        // Three engine formats come first and the entries of OpenFormats() are added to them, so
        // the expected count follows that table if it grows.
        EXPECT_EQ(list->count(), 3 + static_cast<int>(OpenFormats().size()));
        EXPECT_EQ(list->currentIndex(), 0);
        EXPECT_EQ(shown.SelectedCodec()->description, "WAV Format");
        list->setCurrentIndex(2);
        Control<QLineEdit>(shown, "1050")->setText("Speech");
        Click(shown, "1");
    });

    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedIndex, 2);
    // The pointers are compared, not the contents: the dialog hands back a node of the list it was
    // given, so the list has to outlive the dialog.
    EXPECT_EQ(dialog.SelectedCodec(), codecs.First()->next->next);
    // Result() is empty unless a format was accepted, so it is asserted before being dereferenced.
    ASSERT_TRUE(dialog.Result());
    EXPECT_EQ(dialog.Result()->mnemonic, "Speech");
    // 32000 bit/s reads as 32 kbps, 44100 Hz is cut to 44 kHz and one channel reads as mono. The
    // leading space belongs to the description.
    EXPECT_EQ(dialog.Result()->description, " 32 kbps, 44 kHz, mono CBR");
}

TEST(CustomFormatDlgTest, AnEmptyMnemonicIsAcceptedAndCancelHandsBackNothing)
{
    // With no configurations the list still holds the WAV format, so there is something to select
    // and OK is allowed.
    CFormatList codecs(std::vector<WmaConfig>{});
    CCustomFormatDlg accepted(codecs.First());
    WhenModalOpens<CCustomFormatDlg>([](CCustomFormatDlg& shown) { Click(shown, "1"); });
    EXPECT_EQ(accepted.DoModal(), QDialog::Accepted);
    ASSERT_TRUE(accepted.Result());
    EXPECT_EQ(accepted.Result()->mnemonic, "");
    EXPECT_EQ(accepted.Result()->description, "WAV Format");

    CCustomFormatDlg cancelled(codecs.First());
    WhenModalOpens<CCustomFormatDlg>([](CCustomFormatDlg& shown) { Click(shown, "2"); });
    EXPECT_EQ(cancelled.DoModal(), QDialog::Rejected);
    EXPECT_FALSE(cancelled.Result());
}

TEST(CustomFormatDlgTest, WithNoEngineFormatOkIsRefusedAndNoFormatIsHandedBack)
{
    // A null head means there is no format at all, not even WAV, which is what disables OK.
    CCustomFormatDlg dialog(static_cast<const CodecFormat*>(nullptr));
    // A name is filled in beforehand to show that it does not make a result without a format.
    dialog.mnemonic = "Nothing";
    WhenModalOpens<CCustomFormatDlg>([](CCustomFormatDlg& shown) {
        EXPECT_EQ(Control<QComboBox>(shown, "1031")->count(), 0);
        EXPECT_FALSE(Control<QPushButton>(shown, "1")->isEnabled());
        // Calling accept() goes round the disabled button, so the dialog itself must refuse. It
        // stays open and Cancel is then needed to let DoModal() return.
        shown.accept(); // Enter, or a caller forcing it
        EXPECT_TRUE(shown.isVisible());
        Click(shown, "2");
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    EXPECT_EQ(dialog.SelectedCodec(), nullptr);
    EXPECT_FALSE(dialog.Result());
}

class RemoveFormatDlgTest : public ::testing::Test {
protected:
    // The returned function captures the fixture and searches engineFormats on each call, so it
    // may be used only while the fixture lives.
    FormatLookup Lookup()
    {
        return [this](const std::string& description) { return engineFormats.Find(description); };
    }
    CFormatList engineFormats;
};

TEST_F(RemoveFormatDlgTest, NothingIsSelectedAtFirstAndTheChosenMnemonicIsHandedBack)
{
    std::vector<RecordFormat> formats = CPreferences::BuiltInFormats();
    // The lookup finds nothing for this description, so the dialog leaves the entry out and the
    // count equals that of the built-in formats. Being second, it shifts the later entries by one,
    // and a list index used directly on the vector would name the wrong format.
    formats.insert(formats.begin() + 1, {"Lost", "no such codec"});
    CRemoveFormatDlg dialog(formats, Lookup());
    WhenModalOpens<CRemoveFormatDlg>([](CRemoveFormatDlg& shown) {
        EXPECT_EQ(shown.windowTitle(), "Remove Format");
        EXPECT_EQ(Control<QLabel>(shown, "1020")->text(), "Select Format to Delete:");
        auto* list = Control<QComboBox>(shown, "1031");
        EXPECT_EQ(list->count(), static_cast<int>(CPreferences::BuiltInFormats().size()));
        EXPECT_EQ(list->currentIndex(), -1);
        list->setCurrentIndex(2);
        Click(shown, "1");
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenMnemonic(), "Best (WMA 128 kbps)");
}

TEST_F(RemoveFormatDlgTest, RemoveWithNothingSelectedChoosesNothing)
{
    CRemoveFormatDlg dialog(CPreferences::BuiltInFormats(), Lookup());
    WhenModalOpens<CRemoveFormatDlg>([](CRemoveFormatDlg& shown) { Click(shown, "1"); });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    // Accepted with an empty mnemonic means that nothing was chosen; callers have to check for it.
    EXPECT_EQ(dialog.ChosenMnemonic(), "");
}

TEST(AboutDlgTest, ShowsTheVersionLineTheBuildAndTheLicences)
{
    CAboutDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "About Korvo");
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    // QStringList::contains() compares whole strings, so one label must hold exactly this text.
    // The licence check below only looks for parts of a text.
    EXPECT_TRUE(texts.contains("Korvo vers. 1.0.52"));
    EXPECT_EQ(CAboutDlg::BuildVersion(), QString::fromLatin1(KORVO_PROJECT_VERSION));
    const QString licences = Control<QLabel>(dialog, "licences")->text();
    for (const char* part : {"Qt", "LGPL v3", "GStreamer", "libopus", "BSD"})
        EXPECT_TRUE(licences.contains(QString::fromLatin1(part))) << part;

    // Picture 310 when the art is built in; no empty frame otherwise.
    auto* picture = Control<QLabel>(dialog, "1123");
    const bool haveArt = !QPixmap(":/skin/310.png").isNull();
    // The dialog has not been shown yet, so isVisible() would be false either way. isVisibleTo()
    // tells whether the picture would appear along with the dialog.
    EXPECT_EQ(picture->isVisibleTo(&dialog), haveArt);

    WhenModalOpens<CAboutDlg>([](CAboutDlg& shown) { Click(shown, "1"); });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
}

} // namespace
} // namespace korvo
