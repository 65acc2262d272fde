#pragma once

#include <string>

namespace korvo {

// Makes a WAV file's header agree with the data on disk: the RIFF size and
// the data length become those of the whole sample frames the file holds
// behind the header (a writer that died or failed half-way left other
// values). The chunks before "data" may be any ("JUNK", "fmt ", "LIST");
// a file past 4 GiB whose first chunk is the 28-byte "JUNK" kept for it
// becomes RF64 (its sizes in "ds64"), an RF64 file gets its "ds64" sizes;
// one without that room describes the first 4 GiB. Files that are not
// regular files, or not RIFF/RF64 WAVE with "fmt " before "data" within
// the first MiB, are left alone. Returns whether it wrote.
bool RepairWavHeader(const std::string& fileName);

} // namespace korvo
