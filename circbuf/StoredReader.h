#pragma once

#include "circbuf/RecordDecoder.h"
#include "circbuf/StorageFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvo::circbuf {

// The second reader's decoding of compressed records (a save of what was
// heard), done outside the element's lock so that copying an hour out never
// holds up the input or play out: under the lock the element copies the
// records Plan names out of the ring, then Read decodes them. Reading on
// from where the last read ended decodes continuously; any other position
// restarts one record early, so the decoder's warm-up falls before the
// audio asked for. One reader at a time.
class StoredReader {
public:
    bool Open(const StorageFormat& format, int rate, int channels, std::string* error);
    void Close();
    bool IsOpenFor(unsigned run) const { return open_ && run_ == run; }
    void SetRun(unsigned run) { run_ = run; }

    // The records a read of n bytes at `pos` needs handed in.
    struct Need {
        uint64_t first = 0;
        uint64_t count = 0;
    };
    // A record may decode to a little less than its share at first (the
    // resampler's delay), so a few more are asked for while `records` (the
    // end of what is stored) allows.
    Need Plan(uint64_t pos, size_t n, uint64_t oldestRecord, uint64_t records);
    // Decodes the records of `need` (need.count records of the format's
    // size, in order), then copies up to n bytes of PCM at `pos` into `out`
    // (whole frames of `bpf` bytes); how many, in `copied`.
    bool Read(uint64_t pos, size_t n, size_t bpf, const Need& need, const uint8_t* records, uint8_t* out,
              size_t* copied, std::string* error);

private:
    StorageFormat format_;
    RecordDecoder decoder_;
    bool open_ = false;
    unsigned run_ = 0;
    bool decoding_ = false;
    uint64_t nextRecord_ = 0;   // the record the decoder takes next
    uint64_t decodedStart_ = 0; // position of decoded_[0]
    std::vector<uint8_t> decoded_;
    std::vector<int16_t> samples_;
};

} // namespace korvo::circbuf
