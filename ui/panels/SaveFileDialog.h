#pragma once

#include "app/Prompter.h"

#include <QFileDialog>
#include <optional>
#include <string>

namespace korvo {

// The save dialog of the Qt prompter: the request's filters and initial
// file; a name without extension gets the chosen filter's; a path in a
// missing folder or one we may not write is refused with a message and the
// dialog stays open; an existing file is replaced only after a "Yes".
class SaveFileDialog : public QFileDialog {
    Q_OBJECT
public:
    SaveFileDialog(const SaveFileRequest& request, QWidget* parent = nullptr);

    // The full path chosen, once the dialog was accepted.
    std::optional<std::string> ChosenPath() const;

    void accept() override;

private:
    void ShowInitialPath(const std::string& path);
    void OnFilterSelected(const QString& filter);

    SaveFileRequest request_;
};

} // namespace korvo
