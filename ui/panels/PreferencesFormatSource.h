#pragma once

#include "ui/panels/SelectorEntries.h"

#include <functional>

class QComboBox;

namespace korvo {

class CAudioInterface;
class CFormatList;
class CPreferences;
enum class FormatCommandOutcome;
class CPreferencesFormatCommand;
class Prompter;

// The engine's recording formats as the format lists need them.
struct FormatSource {
    const CodecFormat* first = nullptr; // head of the engine's format list
    FormatLookup lookup;                // description -> engine format, none when unknown
    std::function<const CodecFormat*()> defaultFormat;

    static FormatSource Of(CAudioInterface& engine);
    static FormatSource Of(CFormatList& list);
};

// Fills a format list with its two commands from the stored formats.
void FillFormatList(QComboBox& combo, const CPreferences& preferences, const FormatSource& formats);

// Runs entry `index` of such a list; after an added format the list is
// refilled and ends on it, after a removal on the first format; a refused
// format is explained through `prompter`.
FormatCommandOutcome ChooseFormatEntry(QComboBox& combo, int index, CPreferencesFormatCommand& command,
                                       const CPreferences& preferences, const FormatSource& formats,
                                       Prompter& prompter);

} // namespace korvo
