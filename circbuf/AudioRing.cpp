/*
 * Serves stored audio by PCM byte position, whether the store holds plain PCM or fixed-size
 * compressed records. Configure sets the format that turns positions into record numbers, so it
 * comes before any read. Plain reads go straight to the store; compressed ones go through a cursor
 * that keeps its decoder and leftover PCM between calls, so consecutive reads carry on and a jump
 * restarts decoding.
 */
#include "circbuf/AudioRing.h"

#include <algorithm>
#include <cstring>

namespace korvo::circbuf {

void AudioRing::Close()
{
    store_.Close();
    play_.decoder.Close();
    play_.Forget();
    newest_ = 0;
}

bool AudioRing::Configure(uint64_t capacity, const StorageFormat& format, int rate, int channels,
                          std::string* error)
{
    format_ = format;
    newest_ = 0;
    play_.decoder.Close();
    play_.Forget();
    // Whole records only, and at least one: 1000 bytes with 417-byte records gives 2 records, 834
    // bytes.
    const uint64_t records = std::max<uint64_t>(capacity / format.recordBytes, 1);
    if (!store_.Reset(records * format.recordBytes, error))
        return false;
    if (format.Compressed()) {
        record_.resize(format.recordBytes);
        return play_.decoder.Open(format, rate, channels, error);
    }
    return true;
}

void AudioRing::Release()
{
    std::string ignored;
    store_.Reset(0, &ignored);
    play_.decoder.Close();
    play_.Forget();
    play_.decoded.shrink_to_fit();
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
    // The newest record is held back from readers, though DecodeNext may still consume it: 5
    // records of 4608 PCM bytes end at 18432.
    return records > 0 ? (records - 1) * format_.recordPcmBytes : 0;
}

bool AudioRing::ReadWith(Cursor& cursor, uint64_t pos, uint8_t* out, size_t n, std::string* error)
{
    if (pos < Oldest() || pos + n > ReadableEnd()) {
        *error = "Read outside the stored audio";
        return false;
    }
    if (!format_.Compressed())
        return store_.Read(pos, out, n, error);

    // Continuing also needs the cursor's next record to be still in the store; once overwritten,
    // decoding must restart.
    const bool continues = cursor.decoding && pos >= cursor.decodedStart &&
                           pos <= cursor.decodedStart + cursor.decoded.size() &&
                           cursor.nextRecord >= OldestRecord();
    if (!continues)
        RestartDecoding(cursor, pos);
    while (cursor.decodedStart + cursor.decoded.size() < pos + n)
        if (!DecodeNext(cursor, error)) {
            // Forces the next read to restart rather than go on from a half-advanced decoder.
            cursor.decoding = false;
            return false;
        }
    const size_t from = static_cast<size_t>(pos - cursor.decodedStart);
    std::memcpy(out, cursor.decoded.data() + from, n);
    // Drops everything before the end of this read, so reading the same position again restarts
    // decoding. With decodedStart 4608, pos 5000 and n 1000, 1392 bytes go and the start becomes
    // 6000.
    cursor.decoded.erase(cursor.decoded.begin(),
                         cursor.decoded.begin() + static_cast<std::ptrdiff_t>(from + n));
    cursor.decodedStart = pos + n;
    return true;
}

bool AudioRing::CopyRecords(uint64_t first, uint64_t count, std::vector<uint8_t>* out,
                            std::string* error) const
{
    if (first < OldestRecord() || first + count > Records()) {
        *error = "Read outside the stored audio";
        return false;
    }
    out->resize(count * format_.recordBytes);
    return count == 0 || store_.Read(first * format_.recordBytes, out->data(), out->size(), error);
}

void AudioRing::RestartDecoding(Cursor& cursor, uint64_t pos)
{
    const uint64_t record = pos / format_.recordPcmBytes;
    // Begins one record early, if still stored, so the reset decoder has taken in the preceding
    // record before the wanted one.
    cursor.nextRecord = record > OldestRecord() ? record - 1 : record;
    cursor.decoder.Reset();
    cursor.decoded.clear();
    cursor.decodedStart = cursor.nextRecord * format_.recordPcmBytes;
    cursor.decoding = true;
}

bool AudioRing::DecodeNext(Cursor& cursor, std::string* error)
{
    if (cursor.nextRecord >= Records() || cursor.nextRecord < OldestRecord()) {
        *error = "Read outside the stored audio";
        return false;
    }
    // record_ and samples_ are shared by all cursors, so two must not decode at once.
    if (!store_.Read(cursor.nextRecord * format_.recordBytes, record_.data(), record_.size(), error))
        return false;
    samples_.clear();
    if (!cursor.decoder.Decode(record_.data(), &samples_, error))
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples_.data());
    cursor.decoded.insert(cursor.decoded.end(), bytes, bytes + samples_.size() * sizeof(int16_t));
    ++cursor.nextRecord;
    return true;
}

} // namespace korvo::circbuf
