#pragma once

#include <functional>
#include <string>
#include <vector>

namespace korvo {

class CPreferences;
struct CodecFormat;
struct RecordFormat;

// The command entries at the head of the format and preset lists.
inline constexpr char kNewFormatText[] = "New Format";
inline constexpr char kRemoveFormatText[] = "Remove Format";
inline constexpr char kNewPresetText[] = "New Preset";
inline constexpr char kRemovePresetText[] = "Remove Preset";

// Item data of a preset-list entry that is no preset (a command, the blank).
inline constexpr int kNoPresetSlot = -1;
// The entry a format search falls back to: the first format after the two
// commands.
inline constexpr int kFirstFormatIndex = 2;

// One entry of a selector list: its text and what it stands for.
template <typename Data> struct SelectorEntry {
    std::string text;
    Data data;
    bool operator==(const SelectorEntry&) const = default;
};
using FormatEntry = SelectorEntry<const CodecFormat*>; // none for a command
using PresetEntry = SelectorEntry<int>;                // slot 0-15, or kNoPresetSlot

// The engine's format of a description (the engine's FindFormat); none
// when the engine cannot write it.
using FormatLookup = std::function<const CodecFormat*(const std::string& description)>;

// The stored recording formats the engine can write, in stored order, each
// with its engine format; "New Format" and "Remove Format" first when
// `withCommands`.
std::vector<FormatEntry> FormatEntries(const std::vector<RecordFormat>& formats, const FormatLookup& lookup,
                                       bool withCommands);

// Every format of the engine's list starting at `first`, described.
std::vector<FormatEntry> CodecEntries(const CodecFormat* first);

// The stored presets (frequency above 0) as station labels, in slot order;
// "New Preset" and "Remove Preset" first when `withCommands`, otherwise one
// blank entry.
std::vector<PresetEntry> PresetEntries(const CPreferences& preferences, bool withCommands);

// Index of the first entry standing for `codec`; kFirstFormatIndex when
// there is none or `codec` is none.
int FindFormatEntry(const CodecFormat* codec, const std::vector<const CodecFormat*>& entries);

// Index of the first entry standing for `slot`; 0 when there is none.
int FindPresetEntry(int slot, const std::vector<int>& entries);

} // namespace korvo
