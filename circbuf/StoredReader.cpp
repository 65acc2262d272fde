#include "circbuf/StoredReader.h"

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

StoredReader::Need StoredReader::Plan(uint64_t pos, size_t n, uint64_t oldestRecord)
{
    const uint64_t rpb = format_.recordPcmBytes;
    const bool continues = decoding_ && pos >= decodedStart_ && pos <= decodedStart_ + decoded_.size() &&
                           nextRecord_ >= oldestRecord;
    if (!continues) {
        const uint64_t record = pos / rpb;
        nextRecord_ = record > oldestRecord ? record - 1 : record;
        decoder_.Reset();
        decoded_.clear();
        decodedStart_ = nextRecord_ * rpb;
        decoding_ = true;
    }
    const uint64_t have = decodedStart_ + decoded_.size();
    const uint64_t want = pos + n;
    return {nextRecord_, want > have ? (want - have + rpb - 1) / rpb : 0};
}

bool StoredReader::Read(uint64_t pos, size_t n, const Need& need, const uint8_t* records, uint8_t* out,
                        std::string* error)
{
    for (uint64_t i = 0; i < need.count; ++i) {
        samples_.clear();
        if (!decoder_.Decode(records + i * format_.recordBytes, &samples_, error)) {
            decoding_ = false;
            return false;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(samples_.data());
        decoded_.insert(decoded_.end(), bytes, bytes + samples_.size() * sizeof(int16_t));
        ++nextRecord_;
    }
    if (pos < decodedStart_ || pos + n > decodedStart_ + decoded_.size()) {
        decoding_ = false;
        *error = "Read outside the decoded audio";
        return false;
    }
    const size_t from = static_cast<size_t>(pos - decodedStart_);
    std::memcpy(out, decoded_.data() + from, n);
    decoded_.erase(decoded_.begin(), decoded_.begin() + static_cast<std::ptrdiff_t>(from + n));
    decodedStart_ = pos + n;
    return true;
}

} // namespace korvo::circbuf
