/*
 * Builds the contents of the selector lists from stored settings and the engine's formats, and
 * finds entries in them again, without any widgets. An entry pairs a text with the value it stands
 * for, and the searches compare that value, not the text.
 */
#include "ui/panels/SelectorEntries.h"

#include "app/RadioController.h"
#include "audio/CodecFormat.h"
#include "settings/Preferences.h"

namespace korvo {

std::vector<FormatEntry> FormatEntries(const std::vector<RecordFormat>& formats, const FormatLookup& lookup,
                                       bool withCommands)
{
    std::vector<FormatEntry> entries;
    if (withCommands) {
        entries.push_back({kNewFormatText, nullptr});
        entries.push_back({kRemoveFormatText, nullptr});
    }
    for (const RecordFormat& format : formats) {
        // A format the engine cannot write stays stored but is not offered.
        if (const CodecFormat* codec = lookup ? lookup(format.description) : nullptr)
            entries.push_back({format.mnemonic, codec});
    }
    return entries;
}

std::vector<FormatEntry> CodecEntries(const CodecFormat* first)
{
    std::vector<FormatEntry> entries;
    for (const CodecFormat* codec = first; codec; codec = codec->next)
        entries.push_back({codec->description, codec});
    return entries;
}

std::vector<PresetEntry> PresetEntries(const CPreferences& preferences, bool withCommands)
{
    std::vector<PresetEntry> entries;
    if (withCommands) {
        entries.push_back({kNewPresetText, kNoPresetSlot});
        entries.push_back({kRemovePresetText, kNoPresetSlot});
    } else {
        entries.push_back({"", kNoPresetSlot});
    }
    for (int slot = 0; slot < CPreferences::kPresetCount; ++slot) {
        const Preset* preset = preferences.GetPreset(slot);
        if (!preset || preset->frequency <= 0) // empty, or removed (-1)
            continue;
        std::string label;
        FormatStationLabel(preferences, preset->frequency, preset->band, label);
        // The slot is kept because skipped presets shift positions: with commands and only slots 0
        // and 5 filled, those presets sit at entries 2 and 3.
        entries.push_back({label, slot});
    }
    return entries;
}

int FindFormatEntry(const CodecFormat* codec, const std::vector<const CodecFormat*>& entries)
{
    // Command entries hold a null pointer too, so searching for null would wrongly match the first
    // command.
    if (codec) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i] == codec)
                return static_cast<int>(i);
        }
    }
    return kFirstFormatIndex;
}

int FindPresetEntry(int slot, const std::vector<int>& entries)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == slot)
            return static_cast<int>(i);
    }
    // Entry 0 is the blank in a list without commands, so an unknown slot shows as no preset
    // there.
    return 0;
}

} // namespace korvo
