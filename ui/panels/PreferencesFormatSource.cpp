/*
 * Ties a format list on screen to the engine's formats and to the stored ones. A FormatSource puts
 * an engine or a bare format list behind the same three members, and FillFormatList builds the
 * combo with its lookup. ChooseFormatEntry runs a chosen command and then brings the combo in line
 * with the outcome.
 */
#include "ui/panels/PreferencesFormatSource.h"

#include "app/Prompter.h"
#include "audio/AudioInterface.h"
#include "audio/FormatList.h"
#include "settings/Preferences.h"
#include "ui/panels/PreferencesFormatCommand.h"
#include "ui/panels/SelectorCombos.h"

#include <QComboBox>

namespace korvo {

FormatSource FormatSource::Of(CAudioInterface& engine)
{
    // The lambdas hold the engine by reference, so it must outlive the source. The list head is
    // read once, here, while the default is asked anew at each call.
    return {engine.GetFormatList(),
            [&engine](const std::string& description) { return engine.FindFormat(description); },
            [&engine] { return engine.GetDefaultFormat(); }};
}

FormatSource FormatSource::Of(CFormatList& list)
{
    return {list.First(), [&list](const std::string& description) { return list.Find(description); },
            [&list] { return list.Default(); }};
}

void FillFormatList(QComboBox& combo, const CPreferences& preferences, const FormatSource& formats)
{
    FillFormatCombo(combo, preferences.GetFormats(), formats.lookup, true);
}

FormatCommandOutcome ChooseFormatEntry(QComboBox& combo, int index, CPreferencesFormatCommand& command,
                                       const CPreferences& preferences, const FormatSource& formats,
                                       Prompter& prompter)
{
    const FormatCommandOutcome outcome = command.Run(index);
    if (outcome == FormatCommandOutcome::Refused)
        prompter.ShowMessage(kFormatListFullText, "Korvo", MessageButtons::Ok, MessageIcon::Exclamation);
    if (outcome == FormatCommandOutcome::Added) {
        FillFormatList(combo, preferences, formats);
        // The new format is taken to be the last entry of the refilled list.
        combo.setCurrentIndex(combo.count() - 1);
    } else if (outcome == FormatCommandOutcome::Removed) {
        FillFormatList(combo, preferences, formats);
        // With every format removed only the commands are left: nothing is
        // selected rather than a command.
        combo.setCurrentIndex(combo.count() > kFirstFormatIndex ? kFirstFormatIndex : -1);
    }
    return outcome;
}

} // namespace korvo
