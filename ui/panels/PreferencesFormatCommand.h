#pragma once

#include <functional>
#include <optional>
#include <string>

namespace korvo {

class CPreferences;
struct CodecFormat;

// What the person entered in the custom format dialog.
struct NewFormatAnswer {
    std::string mnemonic;
    const CodecFormat* codec = nullptr; // none when the engine offered no format
};

// How a format list looks after one of its entries was chosen.
enum class FormatCommandOutcome {
    NotACommand, // a format was chosen: nothing to do
    Added,       // a format was added: refill, select the last entry
    Removed,     // formats were removed: refill, select the first format
    Cancelled,   // the command's dialog was cancelled or answered nothing
    Refused,     // the new format did not fit in the stored list: nothing added
};

// What the person is told when a new format does not fit in the list.
inline constexpr const char* kFormatListFullText =
    "The format was not added: the list of formats is full or the name is too long. "
    "Remove a format or choose a shorter name.";

// The entries "New Format" (0) and "Remove Format" (1) at the head of the
// format lists of the preferences and event dialogs. The change reaches
// Preferences.ini at once, whatever later happens to the dialog.
class CPreferencesFormatCommand {
public:
    static constexpr int kNewFormatEntry = 0;
    static constexpr int kRemoveFormatEntry = 1;
    static constexpr int kFirstFormatEntry = 2;

    using AskNewFormat = std::function<std::optional<NewFormatAnswer>()>;
    // The mnemonic to remove; none (or empty) removes nothing.
    using AskFormatToRemove = std::function<std::optional<std::string>()>;

    CPreferencesFormatCommand(CPreferences& preferences, AskNewFormat askNew, AskFormatToRemove askRemove);

    void SetQuestions(AskNewFormat askNew, AskFormatToRemove askRemove);

    // Runs the command of entry `index`, if it is one.
    FormatCommandOutcome Run(int index);

private:
    CPreferences& preferences_;
    AskNewFormat askNew_;
    AskFormatToRemove askRemove_;
};

} // namespace korvo
