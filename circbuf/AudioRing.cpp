/*
 * Maps positions in the input PCM to places in a ring file, and turns stored records back into
 * PCM. Uncompressed audio passes straight through to the store. For compressed audio, a position
 * divided by recordPcmBytes gives a record number; Read decodes records in order into decoded_ and
 * copies from there. decoding_ says whether that decoded run is still valid, so whatever empties
 * the ring clears it.
 */
#include "circbuf/AudioRing.h"

#include <algorithm>
#include <cstring>

namespace korvo::circbuf {

void AudioRing::Close()
{
    store_.Close();
    decoder_.Close();
    decoding_ = false;
    decoded_.clear();
    newest_ = 0;
}

bool AudioRing::Configure(uint64_t capacity, const StorageFormat& format, int rate, int channels,
                          std::string* error)
{
    format_ = format;
    newest_ = 0;
    decoding_ = false;
    decoded_.clear();
    decoder_.Close();
    // Rounds down to whole records, but at least one: 1000 bytes with 300-byte records gives 900,
    // and 200 gives 300.
    const uint64_t records = std::max<uint64_t>(capacity / format.recordBytes, 1);
    if (!store_.Reset(records * format.recordBytes, error))
        return false;
    if (format.Compressed()) {
        record_.resize(format.recordBytes);
        return decoder_.Open(format, rate, channels, error);
    }
    return true;
}

void AudioRing::Release()
{
    std::string ignored;
    store_.Reset(0, &ignored);
    decoder_.Close();
    decoding_ = false;
    decoded_.clear();
    decoded_.shrink_to_fit();
    newest_ = 0;
}

uint64_t AudioRing::Oldest() const
{
    if (!format_.Compressed())
        return store_.Oldest();
    return OldestRecord() * format_.recordPcmBytes;
}

uint64_t AudioRing::ReadableEnd() const
{
    if (!format_.Compressed())
        return store_.Newest();
    const uint64_t records = Records();
    // The test for zero keeps the unsigned subtraction from wrapping round.
    return records > 0 ? (records - 1) * format_.recordPcmBytes : 0;
}

bool AudioRing::Read(uint64_t pos, uint8_t* out, size_t n, std::string* error)
{
    if (pos < Oldest() || pos + n > ReadableEnd()) {
        *error = "Read outside the stored audio";
        return false;
    }
    if (!format_.Compressed())
        return store_.Read(pos, out, n, error);

    // The position may lie inside the decoded bytes or exactly at their end, and the next record
    // must not have been overwritten.
    const bool continues = decoding_ && pos >= decodedStart_ && pos <= decodedStart_ + decoded_.size() &&
                           nextRecord_ >= OldestRecord();
    if (!continues)
        RestartDecoding(pos);
    while (decodedStart_ + decoded_.size() < pos + n)
        if (!DecodeNext(error)) {
            decoding_ = false;
            return false;
        }
    const size_t from = static_cast<size_t>(pos - decodedStart_);
    std::memcpy(out, decoded_.data() + from, n);
    // Skipped bytes go too: with decodedStart_ 1000, pos 1100 and n 200, 300 bytes are dropped and
    // the rest starts at 1300.
    decoded_.erase(decoded_.begin(), decoded_.begin() + static_cast<std::ptrdiff_t>(from + n));
    decodedStart_ = pos + n;
    return true;
}

void AudioRing::RestartDecoding(uint64_t pos)
{
    const uint64_t record = pos / format_.recordPcmBytes;
    // The oldest record has no surviving predecessor, so decoding then starts at the record
    // itself.
    nextRecord_ = record > OldestRecord() ? record - 1 : record;
    decoder_.Reset();
    decoded_.clear();
    decodedStart_ = nextRecord_ * format_.recordPcmBytes;
    decoding_ = true;
}

bool AudioRing::DecodeNext(std::string* error)
{
    if (nextRecord_ >= Records() || nextRecord_ < OldestRecord()) {
        *error = "Read outside the stored audio";
        return false;
    }
    if (!store_.Read(nextRecord_ * format_.recordBytes, record_.data(), record_.size(), error))
        return false;
    samples_.clear();
    if (!decoder_.Decode(record_.data(), &samples_, error))
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples_.data());
    decoded_.insert(decoded_.end(), bytes, bytes + samples_.size() * sizeof(int16_t));
    ++nextRecord_;
    return true;
}

} // namespace korvo::circbuf
