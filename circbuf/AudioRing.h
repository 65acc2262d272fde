#pragma once

#include "circbuf/CircBufStore.h"
#include "circbuf/RecordDecoder.h"
#include "circbuf/StorageFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvo::circbuf {

// The stored audio as the element sees it, whatever the storage format.
// Positions are bytes of input PCM counted since the last Configure; the
// ring file holds records (StorageFormat) and Read gives PCM back, decoding
// compressed records on the way. Accepted input counts at once (Newest); it
// becomes readable once stored (ReadableEnd), and compressed audio one record
// later still, because the replay converter needs the next record's first
// samples to finish a record.
// Not thread-safe: the element serialises every call under its lock.
class AudioRing {
public:
    bool Open(const std::string& folder, std::string* error) { return store_.Open(folder, error); }
    void Close();

    // Empties the ring for `capacity` bytes of file in `format`.
    bool Configure(uint64_t capacity, const StorageFormat& format, int rate, int channels,
                   std::string* error);
    // Empties the ring and gives the file's disk space back.
    void Release();

    // Counts `bytes` of input as arrived (their records follow through Store).
    void Accept(uint64_t bytes) { newest_ += bytes; }
    // Appends records (PCM: the input bytes themselves) to the ring.
    bool Store(const uint8_t* data, size_t n, std::string* error) { return store_.Write(data, n, error); }
    // The last failed Store found the disk full.
    bool NoSpaceLeft() const { return store_.NoSpaceLeft(); }

    uint64_t Newest() const { return newest_; }
    uint64_t Oldest() const;
    uint64_t ReadableEnd() const;
    // The step positions of a seek land on: a frame, or a record.
    uint64_t Granule() const { return format_.recordPcmBytes; }
    const StorageFormat& Format() const { return format_; }

    // Copies n bytes of PCM from position pos; [pos, pos+n) must lie inside
    // [Oldest(), ReadableEnd()). Reading on from where the last read ended
    // decodes continuously; any other position restarts the decoder one
    // record early, so its warm-up falls before the audio asked for.
    bool Read(uint64_t pos, uint8_t* out, size_t n, std::string* error)
    {
        return ReadWith(play_, pos, out, n, error);
    }
    // For a second reader that decodes on its own (StoredReader): the stored
    // records [first, first + count), and the oldest record still stored.
    bool CopyRecords(uint64_t first, uint64_t count, std::vector<uint8_t>* out, std::string* error) const;
    uint64_t OldestRecordIndex() const { return OldestRecord(); }
    uint64_t RecordsStored() const { return Records(); }
    // PCM copied straight from the ring (uncompressed storage only).
    bool ReadPcm(uint64_t pos, uint8_t* out, size_t n, std::string* error) const
    {
        return store_.Read(pos, out, n, error);
    }

private:
    // One reader's decoding state.
    struct Cursor {
        RecordDecoder decoder;
        bool decoding = false;
        uint64_t nextRecord = 0;      // the record the decoder takes next
        uint64_t decodedStart = 0;    // position of decoded[0]
        std::vector<uint8_t> decoded; // decoded PCM not yet read
        void Forget()
        {
            decoding = false;
            decoded.clear();
        }
    };

    uint64_t Records() const { return store_.Newest() / format_.recordBytes; }
    uint64_t OldestRecord() const { return store_.Oldest() / format_.recordBytes; }
    bool ReadWith(Cursor& cursor, uint64_t pos, uint8_t* out, size_t n, std::string* error);
    void RestartDecoding(Cursor& cursor, uint64_t pos);
    bool DecodeNext(Cursor& cursor, std::string* error);

    CircBufStore store_;
    StorageFormat format_;
    uint64_t newest_ = 0;

    Cursor play_;
    std::vector<uint8_t> record_;  // scratch: one record
    std::vector<int16_t> samples_; // scratch: one record's audio
};

} // namespace korvo::circbuf
