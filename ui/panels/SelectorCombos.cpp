/*
 * Puts the entry lists built by SelectorEntries into combo boxes and reads them back. Each entry's
 * meaning travels as item data, so a search first collects the data of the whole box and then
 * leaves the matching to the plain functions. The overloads taking the controller or the engine
 * just fetch their inputs and call the others. Format pointers are stored bare, so the engine's
 * formats must outlive the boxes' use of them.
 */
#include "ui/panels/SelectorCombos.h"

#include "app/RadioController.h"
#include "settings/Preferences.h"

#include <QComboBox>

namespace korvo {

namespace {

void AppendEntries(QComboBox& combo, const std::vector<PresetEntry>& entries)
{
    for (const PresetEntry& entry : entries)
        combo.addItem(QString::fromStdString(entry.text), entry.data);
}

void AppendEntries(QComboBox& combo, const std::vector<FormatEntry>& entries)
{
    for (const FormatEntry& entry : entries) {
        // Command entries carry no item data at all.
        combo.addItem(QString::fromStdString(entry.text),
                      entry.data ? QVariant::fromValue(entry.data) : QVariant());
    }
}

template <typename Data> std::vector<Data> ItemData(const QComboBox& combo, Data none)
{
    std::vector<Data> data;
    for (int i = 0; i < combo.count(); ++i) {
        const QVariant value = combo.itemData(i);
        // Entries without usable data become `none` instead of being skipped, so positions in the
        // result stay equal to combo indexes.
        data.push_back(value.canConvert<Data>() ? value.value<Data>() : none);
    }
    return data;
}

} // namespace

void FillFormatCombo(QComboBox& combo, const std::vector<RecordFormat>& formats, const FormatLookup& lookup,
                     bool withCommands)
{
    // Signals are not blocked: clearing and refilling can change the current index and so reach
    // slots connected to the box.
    combo.clear();
    AppendEntries(combo, FormatEntries(formats, lookup, withCommands));
}

void FillFormatCombo(QComboBox& combo, CRadioController& controller, bool withCommands)
{
    FillFormatCombo(
        combo, controller.GetPreferences()->GetFormats(),
        [&controller](const std::string& description) { return controller.FindFormat(description); },
        withCommands);
}

void FillCodecCombo(QComboBox& combo, const CodecFormat* first)
{
    AppendEntries(combo, CodecEntries(first));
}

void FillCodecCombo(QComboBox& combo, CAudioInterface& engine)
{
    FillCodecCombo(combo, engine.GetFormatList());
}

void FillPresetCombo(QComboBox& combo, const CPreferences& preferences, int currentPreset, bool withCommands)
{
    combo.clear();
    AppendEntries(combo, PresetEntries(preferences, withCommands));
    // Must follow the filling, since the index is found by searching the box's own item data.
    combo.setCurrentIndex(FindPresetIndex(currentPreset, combo));
}

void FillPresetCombo(QComboBox& combo, CRadioController& controller, bool withCommands)
{
    FillPresetCombo(combo, *controller.GetPreferences(), controller.GetCurrentPreset(), withCommands);
}

int FindFormatIndex(const CodecFormat* codec, const QComboBox& combo)
{
    return FindFormatEntry(codec, ItemData<const CodecFormat*>(combo, nullptr));
}

int FindPresetIndex(int slot, const QComboBox& combo)
{
    return FindPresetEntry(slot, ItemData<int>(combo, kNoPresetSlot));
}

const CodecFormat* CodecAt(const QComboBox& combo, int index)
{
    // An index out of range yields an invalid variant, as a command entry does, and both end up as
    // null.
    const QVariant value = combo.itemData(index);
    return value.canConvert<const CodecFormat*>() ? value.value<const CodecFormat*>() : nullptr;
}

int PresetSlotAt(const QComboBox& combo, int index)
{
    const QVariant value = combo.itemData(index);
    // Validity is tested first because toInt turns an invalid variant into 0, which is a real
    // preset slot.
    return value.isValid() ? value.toInt() : kNoPresetSlot;
}

} // namespace korvo
