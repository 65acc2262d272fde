#pragma once

#include "app/Prompter.h"

#include <QPointer>
#include <QWidget>

namespace korvo {

// The program's Prompter: Qt message boxes and file and folder dialogs,
// modal to the owner window. The only place in the windows that opens them.
class QtPrompter final : public Prompter {
public:
    explicit QtPrompter(QWidget* owner = nullptr) : owner_(owner) {}

    void SetOwner(QWidget* owner) { owner_ = owner; }

    // A message box with the caption, icon and buttons given (the first
    // button is the default). Closing it answers Cancel, No or Ok.
    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageButtons buttons,
                              MessageIcon icon) override;
    // The save dialog: the request's filters, initial filter and file;
    // a name without extension gets the chosen filter's (or the default
    // one); the folder must exist, a file we may not write is refused, an
    // existing file is replaced only after a "Yes".
    std::optional<std::string> SaveFile(const SaveFileRequest& request) override;
    // A folder picker that can make new folders.
    std::optional<std::string> ChooseFolder(const std::string& title,
                                            const std::string& initialFolder) override;

private:
    QPointer<QWidget> owner_;
};

} // namespace korvo
