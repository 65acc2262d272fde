#pragma once

#include <string>

namespace korvo {

// What the preferences dialog edits. The Preferences command fills these
// from the settings before the dialog opens and writes them back after a
// valid OK; the dialog itself stores nothing but the format list.
struct PreferencesFields {
    bool useTimeShift = false;   // check box 1029
    int bufferMinutes = 0;       // edit 1030
    int broadcastPort = 0;       // edit 1103
    int audioQuality = 3;        // combo 1080, always "Best"
    std::string musicFolder;     // edit 1101
    int fmFrequencies = 2;       // 0 odd, 1 even, 2 both (radio buttons 1104-1106)
    int instantRecordSource = 0; // 0 live audio (1120), 1 what is heard (1121, disabled)
    bool largeGui = false;       // check box 1107
    int location = 0;            // RecordLocation, combo 1032
    std::string format;          // format mnemonic, combo 1031
    int colorScheme = 0;         // combo 1116
    // The Icecast relay (a group of its own below the template's): where
    // broadcasts go ("icecast://user@host:port/mount", empty: nowhere), and
    // a new source password (empty: the stored one stays). The password is
    // stored apart from the preferences (settings/SecretFile.h).
    std::string icecastUrl;
    std::string icecastPassword;
    bool icecastPasswordStored = false; // shown as a hint, never the password

    bool operator==(const PreferencesFields&) const = default;
};

} // namespace korvo
