#pragma once

#include "audio/RepairResult.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace korvo {

// An Ogg Opus file whose writer died: the pages are walked from the start
// and checked against their CRC; the file is cut after the last whole page
// that ends a packet (a torn page, or a packet left unfinished by it, goes),
// and that page is marked as the end of the stream, so its granule position
// gives the length.
RepairResult RepairOggFile(const std::string& fileName);

// Seconds of an Ogg Opus stream: the last page's granule position less the
// pre-skip of its OpusHead, at 48 kHz. None for other streams or damage.
std::optional<double> OggOpusSeconds(const std::uint8_t* data, std::size_t size);

} // namespace korvo
