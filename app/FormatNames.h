#pragma once

#include <string>

namespace korvo {

class CAudioInterface;
class CPreferences;
struct CodecFormat;

// The two names of a recording format: the mnemonic the preferences keep
// ("WAV (Uncompressed)") and the description the engine knows ("WAV Format").

// The engine's format for a mnemonic of the preferences' format list, else
// for a format description; null when neither names one.
const CodecFormat* FindFormatByName(CAudioInterface& engine, const CPreferences& preferences,
                                    const std::string& name);

// The mnemonic the preferences give `format`, else its description; empty
// for no format.
std::string FormatName(const CPreferences& preferences, const CodecFormat* format);

} // namespace korvo
