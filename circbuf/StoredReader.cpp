/*
 * Decodes stored compressed records into PCM addressed by byte position. Plan decides whether
 * decoding can go on or must restart, and names the records to fetch; Read, given those records
 * and the same pos and n, decodes them, copies the PCM out and drops it. The two share decoded_,
 * whose first byte lies at decodedStart_. Read uses only the count of need, so the records must
 * begin at nextRecord_.
 */
#include "circbuf/StoredReader.h"

#include <algorithm>
#include <cstring>

namespace korvo::circbuf {

bool StoredReader::Open(const StorageFormat& format, int rate, int channels, std::string* error)
{
    Close();
    format_ = format;
    open_ = decoder_.Open(format, rate, channels, error);
    return open_;
}

void StoredReader::Close()
{
    decoder_.Close();
    open_ = false;
    decoding_ = false;
    decoded_.clear();
}

StoredReader::Need StoredReader::Plan(uint64_t pos, size_t n, uint64_t oldestRecord, uint64_t records)
{
    const uint64_t rpb = format_.recordPcmBytes;
    const bool continues = decoding_ && pos >= decodedStart_ && pos <= decodedStart_ + decoded_.size() &&
                           nextRecord_ >= oldestRecord;
    if (!continues) {
        const uint64_t record = pos / rpb;
        // With 1000-byte records and an oldest of 2, pos 5300 lies in record 5, so decoding
        // restarts at record 4, byte 4000.
        nextRecord_ = record > oldestRecord ? record - 1 : record;
        decoder_.Reset();
        decoded_.clear();
        decodedStart_ = nextRecord_ * rpb;
        decoding_ = true;
    }
    constexpr uint64_t kSpare = 2;
    const uint64_t have = decodedStart_ + decoded_.size();
    const uint64_t want = pos + n;
    // From there, 2000 bytes need PCM up to 7300: 3300 are missing, rounded up to 4 records, and 2
    // spare make 6.
    const uint64_t count = want > have ? (want - have + rpb - 1) / rpb + kSpare : 0;
    const uint64_t left = records > nextRecord_ ? records - nextRecord_ : 0;
    return {nextRecord_, std::min(count, left)};
}

bool StoredReader::Read(uint64_t pos, size_t n, size_t bpf, const Need& need, const uint8_t* records,
                        uint8_t* out, size_t* copied, std::string* error)
{
    for (uint64_t i = 0; i < need.count; ++i) {
        samples_.clear();
        if (!decoder_.Decode(records + i * format_.recordBytes, &samples_, error)) {
            // The next Plan then restarts with a reset decoder.
            decoding_ = false;
            return false;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(samples_.data());
        decoded_.insert(decoded_.end(), bytes, bytes + samples_.size() * sizeof(int16_t));
        ++nextRecord_;
    }
    if (pos < decodedStart_ || pos > decodedStart_ + decoded_.size()) {
        decoding_ = false;
        *error = "Read outside the decoded audio";
        return false;
    }
    const size_t from = static_cast<size_t>(pos - decodedStart_);
    size_t take = std::min(n, decoded_.size() - from);
    take -= take % bpf;
    std::memcpy(out, decoded_.data() + from, take);
    // Keeps the PCM past the copy, so a read at pos + take continues.
    decoded_.erase(decoded_.begin(), decoded_.begin() + static_cast<std::ptrdiff_t>(from + take));
    decodedStart_ = pos + take;
    *copied = take;
    return true;
}

} // namespace korvo::circbuf
