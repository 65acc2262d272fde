#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvo {

// One entry of a file dialog's type list, e.g. {"Wave Files", "*.wav"}.
struct FileFilter {
    std::string name;
    std::string pattern;
    bool operator==(const FileFilter&) const = default;
};

// A save dialog as the program asks for it.
struct SaveFileRequest {
    std::string title;
    std::vector<FileFilter> filters;
    int initialFilter = 0;        // index into filters
    std::string defaultExtension; // added when the chosen name has none; may be empty
    std::string initialPath;      // folder and file name the dialog starts with
    bool confirmOverwrite = true; // ask before an existing file is chosen
    bool folderMustExist = true;  // the chosen file's folder must exist
    bool refuseReadOnly = true;   // a file we may not write cannot be chosen
};

enum class MessageIcon { Exclamation, Information, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// What the program asks of the person in front of it: message boxes and the
// file and folder pickers. The application shows Qt dialogs; tests script
// the answers. UI logic reaches dialogs only through here.
class Prompter {
public:
    virtual ~Prompter() = default;

    // A message box with `caption` ("Error", "Warning") and `icon`.
    virtual MessageAnswer ShowMessage(const std::string& text, const std::string& caption,
                                      MessageButtons buttons, MessageIcon icon) = 0;
    // The full path the person chose, or none when cancelled.
    virtual std::optional<std::string> SaveFile(const SaveFileRequest& request) = 0;
    // The folder the person chose (a file-system folder), or none when
    // cancelled. `initialFolder` may be empty.
    virtual std::optional<std::string> ChooseFolder(const std::string& title,
                                                    const std::string& initialFolder) = 0;
};

} // namespace korvo
