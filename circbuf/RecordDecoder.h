#pragma once

#include "circbuf/Resampler.h"
#include "circbuf/StorageFormat.h"

#include <cstdint>
#include <string>
#include <vector>

struct OpusDecoder;

namespace korvo::circbuf {

// The replay side of compressed storage: one record in, its 20 ms of S16
// interleaved audio at the input rate out. Decoding is continuous from one
// record to the next; Reset starts afresh (after a seek), which costs a few
// milliseconds of warm-up.
class RecordDecoder {
public:
    RecordDecoder() = default;
    ~RecordDecoder();
    RecordDecoder(const RecordDecoder&) = delete;
    RecordDecoder& operator=(const RecordDecoder&) = delete;

    bool Open(const StorageFormat& format, int rate, int channels, std::string* error);
    void Close();
    bool IsOpen() const { return decoder_ != nullptr; }
    void Reset();

    // Decodes one record (format.recordBytes) and appends its audio.
    bool Decode(const uint8_t* record, std::vector<int16_t>* out, std::string* error);

private:
    OpusDecoder* decoder_ = nullptr;
    StorageFormat format_;
    int channels_ = 0;
    Resampler resampler_; // 48 kHz -> input rate, unless the input is 48 kHz
    std::vector<int16_t> frame_;
};

} // namespace korvo::circbuf
