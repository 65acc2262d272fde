#pragma once

#include <optional>
#include <string>

namespace korvo::ctl {

// The kind of recording (kFormatKindWav, kFormatKindWma, ...) a file name's
// extension (".wav", ".wma", ".flac", ".opus", ".mp3") names; none for any
// other name.
std::optional<int> KindOfOutput(const std::string& path);

// "WAV", "WMA", "FLAC", "Opus", "MP3": a kind as messages name it.
const char* KindName(int kind);

// The file a recording into `output` with `extension` ("wav") writes:
// `output` itself when it ends in that extension, else with it added, as
// the recording's path is built.
std::string OutputFile(const std::string& output, const std::string& extension);

} // namespace korvo::ctl
