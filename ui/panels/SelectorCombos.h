#pragma once

#include "ui/panels/SelectorEntries.h"

#include <QMetaType>

class QComboBox;

Q_DECLARE_METATYPE(const korvo::CodecFormat*)

namespace korvo {

class CRadioController;
class CAudioInterface;

// The drop-down lists of formats, codecs and presets. Each entry carries its
// engine format or preset slot as item data (Qt::UserRole). Entries are
// placed by position, never sorted.

// Empties `combo` and fills it with the stored formats the engine can write.
void FillFormatCombo(QComboBox& combo, CRadioController& controller, bool withCommands);
void FillFormatCombo(QComboBox& combo, const std::vector<RecordFormat>& formats, const FormatLookup& lookup,
                     bool withCommands);

// Appends every format the engine can write (the list is not emptied).
void FillCodecCombo(QComboBox& combo, CAudioInterface& engine);
void FillCodecCombo(QComboBox& combo, const CodecFormat* first);

// Empties `combo`, fills it with the stored presets and selects the preset
// tuned last (or entry 0).
void FillPresetCombo(QComboBox& combo, CRadioController& controller, bool withCommands);
void FillPresetCombo(QComboBox& combo, const CPreferences& preferences, int currentPreset, bool withCommands);

// Index of the entry of `codec`; 2 when it is not listed or none.
int FindFormatIndex(const CodecFormat* codec, const QComboBox& combo);
// Index of the entry of preset `slot`; 0 when it is not listed.
int FindPresetIndex(int slot, const QComboBox& combo);

// The item data of entry `index`: the engine format (none for a command or
// out of range), the preset slot (kNoPresetSlot likewise).
const CodecFormat* CodecAt(const QComboBox& combo, int index);
int PresetSlotAt(const QComboBox& combo, int index);

} // namespace korvo
