/*
 * Carries out the two command entries of a format list without touching a widget. Run asks through
 * one of two stored questions, changes the stored formats and saves them before it returns. The
 * outcome it reports tells the caller how to update its list.
 */
#include "ui/panels/PreferencesFormatCommand.h"

#include "audio/CodecFormat.h"
#include "settings/Preferences.h"

#include <utility>

namespace korvo {

CPreferencesFormatCommand::CPreferencesFormatCommand(CPreferences& preferences, AskNewFormat askNew,
                                                     AskFormatToRemove askRemove)
    : preferences_(preferences), askNew_(std::move(askNew)), askRemove_(std::move(askRemove))
{
}

void CPreferencesFormatCommand::SetQuestions(AskNewFormat askNew, AskFormatToRemove askRemove)
{
    askNew_ = std::move(askNew);
    askRemove_ = std::move(askRemove);
}

FormatCommandOutcome CPreferencesFormatCommand::Run(int index)
{
    if (index == kNewFormatEntry) {
        // An unset question gives the same empty answer as a cancelled dialog; calling an empty
        // std::function would throw.
        const std::optional<NewFormatAnswer> answer = askNew_ ? askNew_() : std::nullopt;
        // Without a codec there is nothing the engine could write.
        if (!answer || !answer->codec)
            return FormatCommandOutcome::Cancelled;
        // A refused format returns before Save, so the settings are not written for it.
        if (!preferences_.AddFormat(answer->mnemonic, answer->codec->description))
            return FormatCommandOutcome::Refused;
        preferences_.Save();
        return FormatCommandOutcome::Added;
    }
    if (index == kRemoveFormatEntry) {
        const std::optional<std::string> mnemonic = askRemove_ ? askRemove_() : std::nullopt;
        if (!mnemonic || mnemonic->empty())
            return FormatCommandOutcome::Cancelled;
        preferences_.RemoveFormat(*mnemonic);
        preferences_.Save();
        return FormatCommandOutcome::Removed;
    }
    return FormatCommandOutcome::NotACommand;
}

} // namespace korvo
