#pragma once

#include "audio/CodecFormat.h"

#include <memory>
#include <string>
#include <vector>

namespace korvo {

// The writable formats: "WAV Format" first, then every setting of our WMA
// codec in the codec's order, then the open formats (FLAC, Ogg Opus, MP3;
// OpenFormats). Built on first use, kept for the owner's life.
class CFormatList {
public:
    CFormatList();
    // A list over the given codec settings (tests use other codecs' lists).
    explicit CFormatList(std::vector<WmaConfig> codecConfigs);
    CFormatList(const CFormatList&) = delete;
    CFormatList& operator=(const CFormatList&) = delete;

    CodecFormat* First();
    // The first entry whose description equals `description` exactly.
    CodecFormat* Find(const std::string& description);
    // The first entry whose description holds "96 kbps", "44 kHz" and
    // "stereo" after its first character; "WAV Format" when none does.
    // Fixed at its first computation.
    CodecFormat* Default();

private:
    void Build();

    std::vector<WmaConfig> codecConfigs_;
    std::vector<std::unique_ptr<CodecFormat>> entries_;
    CodecFormat* default_ = nullptr;
};

} // namespace korvo
