/*
 * Puts the program's questions to the person in Qt dialogs and turns the results back into the
 * program's own types. A message passes through three small mappings: the icon, the button set
 * with its default and closing answer, and the clicked button back to an answer. The owner is held
 * by a QPointer, which turns null when that window is destroyed, so a later dialog opens without a
 * parent.
 */
#include "ui/panels/QtPrompter.h"

#include "ui/panels/SaveFileDialog.h"

#include <QFileDialog>
#include <QMessageBox>

namespace korvo {

namespace {

QMessageBox::Icon ToQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Exclamation:
        // Shares the return below, so a value outside the enumeration also gets the warning icon.
        break;
    }
    return QMessageBox::Warning;
}

struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton first;  // the default
    QMessageBox::StandardButton escape; // what closing the box answers
};

ButtonSet ToQtButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
        return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel};
    case MessageButtons::YesNo:
        return {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No};
    case MessageButtons::YesNoCancel:
        return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                QMessageBox::Cancel};
    case MessageButtons::Ok:
        break;
    }
    // With a single button, closing the box answers the same as pressing it.
    return {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
}

MessageAnswer ToAnswer(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        return MessageAnswer::Cancel;
    }
}

} // namespace

MessageAnswer QtPrompter::ShowMessage(const std::string& text, const std::string& caption,
                                      MessageButtons buttons, MessageIcon icon)
{
    const ButtonSet set = ToQtButtons(buttons);
    QMessageBox box(ToQtIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                    set.buttons, owner_);
    box.setTextFormat(Qt::PlainText); // file names are not markup
    box.setDefaultButton(set.first);
    box.setEscapeButton(set.escape);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // Without a clicked button the closing answer counts: a Yes/No box gives No.
    return ToAnswer(clicked ? box.standardButton(clicked) : set.escape);
}

std::optional<std::string> QtPrompter::SaveFile(const SaveFileRequest& request)
{
    SaveFileDialog dialog(request, owner_);
    dialog.exec();
    // The result of exec is not consulted; the chosen path alone tells whether there is a file to
    // write.
    return dialog.ChosenPath();
}

std::optional<std::string> QtPrompter::ChooseFolder(const std::string& title,
                                                    const std::string& initialFolder)
{
    QFileDialog dialog(owner_, QString::fromStdString(title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // An empty folder leaves the dialog at its own starting directory.
    if (!initialFolder.empty())
        dialog.setDirectory(QString::fromStdString(initialFolder));
    // An accepted dialog without a selection counts as cancelled, since first() needs a non-empty
    // list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

} // namespace korvo
