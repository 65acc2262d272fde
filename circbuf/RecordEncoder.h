#pragma once

#include "circbuf/Resampler.h"
#include "circbuf/StorageFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct OpusEncoder;

namespace korvo::circbuf {

// The store side of compressed storage: S16 interleaved input at any rate in,
// fixed-size records (StorageFormat) out, one per 20 ms. Input is resampled to
// 48 kHz for the codec. The start of the stream is trimmed by the delay of
// the whole chain (resampling, the encoder's look-ahead, resampling back), so
// record k, decoded, is the input's k-th 20 ms: position arithmetic on the
// input timeline and the replayed audio agree.
class RecordEncoder {
public:
    RecordEncoder() = default;
    ~RecordEncoder();
    RecordEncoder(const RecordEncoder&) = delete;
    RecordEncoder& operator=(const RecordEncoder&) = delete;

    // Starts a new stream; `format` must be compressed.
    bool Open(const StorageFormat& format, int rate, int channels, std::string* error);
    void Close();

    // Takes `bytes` of input and appends every record it completes.
    bool Encode(const uint8_t* data, size_t bytes, std::vector<uint8_t>* records, std::string* error);

private:
    bool EncodeFrame(const int16_t* samples, std::vector<uint8_t>* records, std::string* error);

    OpusEncoder* encoder_ = nullptr;
    StorageFormat format_;
    int channels_ = 0;
    Resampler resampler_;          // input rate -> 48 kHz, unless already 48 kHz
    std::vector<uint8_t> carry_;   // bytes of an incomplete input frame
    std::vector<int16_t> input_;   // whole input frames of the current call
    std::vector<int16_t> pending_; // 48 kHz samples not yet in a record
    size_t skip_ = 0;              // 48 kHz frames still to drop at the start
};

} // namespace korvo::circbuf
