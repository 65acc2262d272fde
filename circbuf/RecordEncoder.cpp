/*
 * Cuts a stream of input bytes into 20 ms pieces and stores each as a fixed-size record. Bytes
 * pass through carry_ until they form whole frames, then through input_ and the optional resampler
 * into pending_, from which EncodeFrame takes 960 samples per channel at a time. Open works out in
 * skip_ how much of the start to drop, and Encode uses that up before the first record. Leftovers
 * wait in carry_ and pending_ for the next call, and Close discards them.
 */
#include "circbuf/RecordEncoder.h"

#include <algorithm>
#include <cstring>
#include <opus.h>

namespace korvo::circbuf {

RecordEncoder::~RecordEncoder()
{
    Close();
}

bool RecordEncoder::Open(const StorageFormat& format, int rate, int channels, std::string* error)
{
    Close();
    int err = OPUS_OK;
    encoder_ = opus_encoder_create(kOpusRate, channels, OPUS_APPLICATION_AUDIO, &err);
    if (!encoder_ || err != OPUS_OK) {
        *error = std::string("Cannot start the time-shift audio encoder: ") + opus_strerror(err);
        Close();
        return false;
    }
    // Constant bit rate: every packet fits the record, and the bytes kept per
    // second do not depend on what is being said or played. A middle
    // complexity keeps the store side cheap on a live stream.
    opus_encoder_ctl(encoder_, OPUS_SET_BITRATE(format.bitrate));
    opus_encoder_ctl(encoder_, OPUS_SET_VBR(0));
    opus_encoder_ctl(encoder_, OPUS_SET_COMPLEXITY(5));
    // The look-ahead is counted in samples at the encoder's 48 kHz, the unit of skip_, so it is
    // added without conversion.
    opus_int32 lookahead = 0;
    opus_encoder_ctl(encoder_, OPUS_GET_LOOKAHEAD(&lookahead));

    format_ = format;
    channels_ = channels;
    skip_ = static_cast<size_t>(std::max<opus_int32>(lookahead, 0));
    if (rate != kOpusRate) {
        Resampler back; // the replay side's converter, only asked for its delay
        if (!resampler_.Open(channels, rate, kOpusRate) || !back.Open(channels, kOpusRate, rate)) {
            *error = "Cannot start the time-shift audio resampler";
            Close();
            return false;
        }
        const uint64_t inLatency = resampler_.Latency();
        // This latency is in frames at the input rate, so it is converted to 48 kHz and rounded to
        // nearest. For example, 64 frames at 44100 Hz are 69.66 frames at 48 kHz, and adding half
        // the divisor makes that 70.
        skip_ += static_cast<size_t>((inLatency * kOpusRate + static_cast<uint64_t>(rate) / 2) /
                                     static_cast<uint64_t>(rate));
        // The return converter takes 48 kHz input, so its latency is in the right unit already.
        skip_ += back.Latency();
    }
    return true;
}

void RecordEncoder::Close()
{
    if (encoder_)
        opus_encoder_destroy(encoder_);
    encoder_ = nullptr;
    resampler_.Close();
    carry_.clear();
    input_.clear();
    pending_.clear();
    skip_ = 0;
}

bool RecordEncoder::Encode(const uint8_t* data, size_t bytes, std::vector<uint8_t>* records,
                           std::string* error)
{
    if (!encoder_) {
        *error = "The time-shift audio encoder is not open";
        return false;
    }
    const size_t bpf = 2 * static_cast<size_t>(channels_);
    // Whole frames only; a partial frame waits for the rest of its bytes.
    carry_.insert(carry_.end(), data, data + bytes);
    // With stereo input a frame is 4 bytes, so 10 carried bytes give 2 frames and leave 2 bytes in
    // carry_ for the next call.
    const size_t frames = carry_.size() / bpf;
    input_.resize(frames * static_cast<size_t>(channels_));
    // The bytes are copied rather than cast because the caller's data may start at an address
    // unsuited to 16-bit samples.
    std::memcpy(input_.data(), carry_.data(), frames * bpf);
    carry_.erase(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(frames * bpf));

    if (resampler_.IsOpen())
        resampler_.Process(input_.data(), frames, &pending_);
    else
        pending_.insert(pending_.end(), input_.begin(), input_.end());

    if (skip_ > 0) {
        // The trim may span several calls: with 312 frames to skip and 100 pending, all 100 go and
        // 212 remain to be dropped later. This must come before the framing loop, or record 0
        // would start with the delay instead of the first input audio.
        const size_t drop = std::min(skip_, pending_.size() / static_cast<size_t>(channels_));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(drop * channels_));
        skip_ -= drop;
    }
    const size_t frameSamples = static_cast<size_t>(kOpusFrameSamples) * static_cast<size_t>(channels_);
    size_t used = 0;
    // For stereo a record needs 1920 values. The loop advances an offset and the used part is
    // erased once afterwards, so the remaining samples are not moved for every record.
    while (pending_.size() - used >= frameSamples) {
        if (!EncodeFrame(pending_.data() + used, records, error))
            return false;
        used += frameSamples;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
    return true;
}

bool RecordEncoder::EncodeFrame(const int16_t* samples, std::vector<uint8_t>* records, std::string* error)
{
    const size_t at = records->size();
    // The zero fill supplies the padding when a packet is shorter than its slot. The record
    // pointer is taken after the resize, since growing the vector can move its storage.
    records->resize(at + format_.recordBytes, 0);
    uint8_t* record = records->data() + at;
    const auto capacity = static_cast<opus_int32>(format_.recordBytes - kRecordHeaderBytes);
    const opus_int32 n =
        opus_encode(encoder_, samples, kOpusFrameSamples, record + kRecordHeaderBytes, capacity);
    if (n < 0) {
        // The unfinished slot is taken back, so the output stays a whole number of records.
        records->resize(at);
        *error = std::string("Cannot encode the time-shift audio: ") + opus_strerror(n);
        return false;
    }
    // A 280-byte packet is 0x0118 and is stored as 0x18, 0x01, the order RecordDecoder reads.
    record[0] = static_cast<uint8_t>(n & 0xff);
    record[1] = static_cast<uint8_t>(n >> 8);
    return true;
}

} // namespace korvo::circbuf
