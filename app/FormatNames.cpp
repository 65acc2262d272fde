/*
 * Looks formats up in two steps, the preferences' list first and the engine second, so a stored
 * name still resolves when it is already an engine description.
 */
#include "app/FormatNames.h"

#include "audio/AudioInterface.h"
#include "audio/CodecFormat.h"
#include "settings/Preferences.h"

namespace korvo {

const CodecFormat* FindFormatByName(CAudioInterface& engine, const CPreferences& preferences,
                                    const std::string& name)
{
    const std::string description = preferences.GetFormatDescription(name);
    if (!description.empty()) {
        // A description the engine does not have is not final: the name itself is still tried
        // below.
        if (const CodecFormat* format = engine.FindFormat(description))
            return format;
    }
    return engine.FindFormat(name);
}

std::string FormatName(const CPreferences& preferences, const CodecFormat* format)
{
    if (!format)
        return {};
    for (const RecordFormat& f : preferences.GetFormats()) {
        if (f.description == format->description)
            return f.mnemonic;
    }
    return format->description;
}

} // namespace korvo
