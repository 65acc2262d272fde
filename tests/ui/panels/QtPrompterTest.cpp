// The Qt prompter: message boxes, the save dialog and the folder picker,
// answered in process the way a person would.
#include "ui/panels/QtPrompter.h"

#include "app/RecordLocation.h"
#include "tests/support/TempDir.h"
#include "tests/ui/panels/ModalAnswer.h"
#include "ui/panels/SaveFileDialog.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <fstream>

namespace korvo {
namespace {

using test::TempDir;
using test::WhenModalOpens;

// One row of the table: what the caller asks for, what the Qt box has to show for it, how the test
// answers, and what has to come back.
struct MessageCase {
    MessageButtons buttons;
    MessageIcon icon;
    QMessageBox::StandardButtons shown;
    QMessageBox::Icon qtIcon;
    QMessageBox::StandardButton clicked; // NoButton: the box is closed
    MessageAnswer answer;
};

class MessageBoxTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageBoxTest, ShowsCaptionIconAndButtonsAndGivesTheAnswer)
{
    const MessageCase c = GetParam();
    // The answer is arranged before the call below, because ShowMessage returns only once the box
    // has been answered. The case is captured by value, so the callback needs nothing from this
    // scope.
    WhenModalOpens<QMessageBox>([c](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), "Error");
        EXPECT_EQ(box.text(), "Cannot open <file> & more");
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(box.icon(), c.qtIcon);
        EXPECT_EQ(box.standardButtons(), c.shown);
        // The first button is the default one.
        const QMessageBox::StandardButton first =
            c.shown.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        // defaultButton() gives a QPushButton and button() a QAbstractButton, so the cast brings
        // both sides to one pointer type.
        EXPECT_EQ(static_cast<QAbstractButton*>(box.defaultButton()), box.button(first));
        // reject() stands for closing the box without pressing a button. What that means depends
        // on the buttons: the rows below expect Ok from a box with only Ok, Cancel from Ok and
        // Cancel, and No from Yes and No.
        if (c.clicked == QMessageBox::NoButton)
            box.reject();
        else
            box.button(c.clicked)->click();
    });
    QtPrompter prompter;
    EXPECT_EQ(prompter.ShowMessage("Cannot open <file> & more", "Error", c.buttons, c.icon), c.answer);
}

// Rows with NoButton in the fifth place close the box. Exclamation is the one icon whose Qt name
// differs: it has to appear as Warning.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageBoxTest,
    ::testing::Values(
        MessageCase{MessageButtons::Ok, MessageIcon::Exclamation, QMessageBox::Ok, QMessageBox::Warning,
                    QMessageBox::Ok, MessageAnswer::Ok},
        MessageCase{MessageButtons::Ok, MessageIcon::Information, QMessageBox::Ok, QMessageBox::Information,
                    QMessageBox::NoButton, MessageAnswer::Ok},
        MessageCase{MessageButtons::OkCancel, MessageIcon::Exclamation, QMessageBox::Ok | QMessageBox::Cancel,
                    QMessageBox::Warning, QMessageBox::Cancel, MessageAnswer::Cancel},
        MessageCase{MessageButtons::OkCancel, MessageIcon::Question, QMessageBox::Ok | QMessageBox::Cancel,
                    QMessageBox::Question, QMessageBox::NoButton, MessageAnswer::Cancel},
        MessageCase{MessageButtons::YesNo, MessageIcon::Question, QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::Question, QMessageBox::Yes, MessageAnswer::Yes},
        MessageCase{MessageButtons::YesNo, MessageIcon::Exclamation, QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::Warning, QMessageBox::No, MessageAnswer::No},
        MessageCase{MessageButtons::YesNo, MessageIcon::Information, QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::Information, QMessageBox::NoButton, MessageAnswer::No}));

// Types a name into the open save dialog and presses Save.
void TypeAndSave(QFileDialog& dialog, const QString& name)
{
    // The field is found by its object name, so renaming it in the dialog breaks these tests. A
    // failed ASSERT leaves only this helper, not the calling test, and the dialog is then still
    // open.
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the cast
    // still runs the dialog's own checks.
    static_cast<QDialog&>(dialog).accept(); // the Save button
}

class SaveDialogTest : public ::testing::Test {
protected:
    // The path may be a folder, which leaves the name to be typed, or a full file path, whose last
    // part becomes the suggested name.
    SaveFileRequest Request(int formatKind, const std::string& path)
    {
        return MakeRecordFileRequest(kRecordLocationTitle, path, formatKind);
    }
    QString Folder() const { return QString::fromStdString(dir.path()); }

    // GoogleTest builds the fixture anew for each test, so files saved or created in one test are
    // not seen by another.
    TempDir dir;
    QtPrompter prompter;
};

// formatKind is not a position in the filter list: kind 0 opens on Wave, which is second there,
// and kind 1 on Windows Media, which is first.
struct FilterCase {
    int formatKind;
    QString initialFilter;
    QString savedAs; // "take" typed
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from SaveDialogTest.
class SaveDialogFilterTest : public SaveDialogTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(SaveDialogFilterTest, OpensOnTheFilterOfTheFormatAndAddsItsExtension)
{
    const FilterCase c = GetParam();
    WhenModalOpens<QFileDialog>([this, c](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Korvo Record Location");
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        // The filters and their order are the same for every kind; the kind decides only which one
        // is selected at the start.
        EXPECT_EQ(dialog.nameFilters(),
                  (QStringList{"Windows Media (*.wma)", "Wave Files (*.wav)", "FLAC Files (*.flac)",
                               "Ogg Opus Files (*.opus)", "MP3 Files (*.mp3)", "All (*)"}));
        EXPECT_EQ(dialog.selectedNameFilter(), c.initialFilter);
        EXPECT_EQ(dialog.directory().absolutePath(), Folder());
        TypeAndSave(dialog, "take");
    });
    const auto chosen = prompter.SaveFile(Request(c.formatKind, dir.path()));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(QString::fromStdString(*chosen), Folder() + "/" + c.savedAs);
}

// Kind 7 opens on "All (*)", which has no extension to add, so "take" is saved as typed.
INSTANTIATE_TEST_SUITE_P(Kinds, SaveDialogFilterTest,
                         ::testing::Values(FilterCase{0, "Wave Files (*.wav)", "take.wav"},
                                           FilterCase{1, "Windows Media (*.wma)", "take.wma"},
                                           FilterCase{2, "FLAC Files (*.flac)", "take.flac"},
                                           FilterCase{4, "MP3 Files (*.mp3)", "take.mp3"},
                                           FilterCase{7, "All (*)", "take"}));

TEST_F(SaveDialogTest, TheChosenFilterGivesTheExtensionAndATypedExtensionIsKept)
{
    // The request is for kind 1, so the dialog opens on *.wma. The filter chosen later has to win:
    // "take" becomes take.wav, not take.wma.
    WhenModalOpens<QFileDialog>([](QFileDialog& dialog) {
        dialog.selectNameFilter("Wave Files (*.wav)");
        emit dialog.filterSelected("Wave Files (*.wav)"); // as a person's choice does
        TypeAndSave(dialog, "take");
    });
    auto chosen = prompter.SaveFile(Request(1, dir.path()));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir / "take.wav");

    // The *.wma filter is in force here, yet the typed extension stays: the result is take.mp3,
    // not take.mp3.wma.
    WhenModalOpens<QFileDialog>([](QFileDialog& dialog) { TypeAndSave(dialog, "take.mp3"); });
    chosen = prompter.SaveFile(Request(1, dir.path()));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir / "take.mp3");
}

TEST_F(SaveDialogTest, StartsWithTheGivenFileNameAndCancelGivesNothing)
{
    // The path given is a file, so the dialog has to split it: the folder part becomes its
    // directory and "Radio.wma" the text of the name field.
    WhenModalOpens<QFileDialog>([this](QFileDialog& dialog) {
        EXPECT_EQ(dialog.directory().absolutePath(), Folder());
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), "Radio.wma");
        dialog.reject();
    });
    EXPECT_FALSE(prompter.SaveFile(Request(1, dir / "Radio.wma")));
}

TEST_F(SaveDialogTest, AFileInAMissingFolderIsRefusedAndTheDialogStaysOpen)
{
    WhenModalOpens<QFileDialog>([](QFileDialog& dialog) {
        QString refusal;
        // The answer to the inner box is arranged from within the outer callback, since that box
        // opens while TypeAndSave is running. It is closed before TypeAndSave returns, so the
        // reference to refusal stays valid and the text can be checked right after.
        WhenModalOpens<QMessageBox>([&refusal](QMessageBox& box) {
            refusal = box.text();
            EXPECT_EQ(box.windowTitle(), "Korvo Record Location");
            box.accept();
        });
        TypeAndSave(dialog, "nowhere/take");
        EXPECT_TRUE(refusal.contains("folder does not exist")) << refusal.toStdString();
        EXPECT_TRUE(dialog.isVisible());
        // A second save with a usable name ends the dialog; SaveFile would otherwise not return.
        TypeAndSave(dialog, "take");
    });
    const auto chosen = prompter.SaveFile(Request(0, dir.path()));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir / "take.wav");
}

TEST_F(SaveDialogTest, AnExistingFileIsReplacedOnlyAfterYes)
{
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // dialog looks for it.
    std::ofstream(dir / "old.wma") << "x";
    WhenModalOpens<QFileDialog>([](QFileDialog& dialog) {
        QString question;
        WhenModalOpens<QMessageBox>([&question](QMessageBox& box) {
            question = box.text();
            box.button(QMessageBox::No)->click();
        });
        // Only "old" is typed, but the question has to name old.wma. The check for an existing
        // file therefore works on the name with its extension added.
        TypeAndSave(dialog, "old");
        EXPECT_TRUE(question.contains("old.wma already exists")) << question.toStdString();
        EXPECT_TRUE(dialog.isVisible());
        // The second save asks again, so another answer is arranged for it, this time Yes.
        WhenModalOpens<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
        TypeAndSave(dialog, "old");
    });
    const auto chosen = prompter.SaveFile(Request(1, dir.path()));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir / "old.wma");
}

TEST_F(SaveDialogTest, BrowseForFileThroughTheQtDialogGivesThePathWithItsExtension)
{
    WhenModalOpens<QFileDialog>([](QFileDialog& dialog) { TypeAndSave(dialog, "evening"); });
    // path goes in as the starting folder and comes out as the chosen file.
    std::string path = dir.path();
    ASSERT_TRUE(BrowseForFile(prompter, kRecordLocationTitle, path, 1));
    EXPECT_EQ(path, dir / "evening.wma");
}

TEST(FolderPickerTest, StartsInTheGivenFolderAndGivesTheChosenOne)
{
    TempDir dir;
    QtPrompter prompter;
    WhenModalOpens<QFileDialog>([&dir](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Choose the music folder");
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        EXPECT_EQ(dialog.directory().absolutePath(), QString::fromStdString(dir.path()));
        // Nothing is picked before accepting, so the folder the dialog started in is the choice.
        static_cast<QDialog&>(dialog).accept();
    });
    const auto chosen = prompter.ChooseFolder("Choose the music folder", dir.path());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir.path());

    WhenModalOpens<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(prompter.ChooseFolder("Choose the music folder", dir.path()));
}

} // namespace
} // namespace korvo
