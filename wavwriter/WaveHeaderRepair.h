#pragma once

#include <string>

namespace korvo {

// Makes a WAV file's header agree with the data on disk: the RIFF size and
// the data length become those of the whole sample frames the file holds
// behind the header (a writer that died or failed half-way left other
// values). Files that are not regular files, or not RIFF WAVE with the
// "data" chunk right after "fmt ", are left alone. Returns whether it wrote.
bool RepairWavHeader(const std::string& fileName);

} // namespace korvo
