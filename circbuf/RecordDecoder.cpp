/*
 * Turns stored records back into PCM: the length header is read, the Opus packet decoded at 48
 * kHz, and the result resampled when the input rate differs. The codec and the resampler both
 * carry history from one record to the next, so records go through Decode in stream order, with
 * Reset before a jump. Decode needs a successful Open; a failed Open leaves the decoder closed.
 */
#include "circbuf/RecordDecoder.h"

#include <opus.h>

namespace korvo::circbuf {

RecordDecoder::~RecordDecoder()
{
    Close();
}

bool RecordDecoder::Open(const StorageFormat& format, int rate, int channels, std::string* error)
{
    Close();
    int err = OPUS_OK;
    decoder_ = opus_decoder_create(kOpusRate, channels, &err);
    if (!decoder_ || err != OPUS_OK) {
        *error = std::string("Cannot start the time-shift audio decoder: ") + opus_strerror(err);
        Close();
        return false;
    }
    // At 48 kHz the resampler stays closed, and Decode takes that as the sign to copy samples
    // straight through. The Close above matters here, as it removes a resampler left from an
    // earlier rate.
    if (rate != kOpusRate && !resampler_.Open(channels, kOpusRate, rate)) {
        *error = "Cannot start the time-shift audio resampler";
        Close();
        return false;
    }
    format_ = format;
    channels_ = channels;
    frame_.assign(static_cast<size_t>(kOpusFrameSamples) * static_cast<size_t>(channels), 0);
    return true;
}

void RecordDecoder::Close()
{
    if (decoder_)
        opus_decoder_destroy(decoder_);
    decoder_ = nullptr;
    resampler_.Close();
}

void RecordDecoder::Reset()
{
    if (decoder_)
        opus_decoder_ctl(decoder_, OPUS_RESET_STATE);
    resampler_.Reset();
}

bool RecordDecoder::Decode(const uint8_t* record, std::vector<int16_t>* out, std::string* error)
{
    if (!decoder_) {
        *error = "The time-shift audio decoder is not open";
        return false;
    }
    // Low byte first: 0x18 0x01 is 280, the largest length a 282-byte record can hold. A greater
    // length would make the codec read past the record.
    const size_t length = record[0] | static_cast<size_t>(record[1]) << 8;
    if (length > format_.recordBytes - kRecordHeaderBytes) {
        *error = "The time-shift file holds a damaged record";
        return false;
    }
    // An empty record (never written by the encoder) is concealed as a loss.
    const unsigned char* packet = length > 0 ? record + kRecordHeaderBytes : nullptr;
    // Opus counts samples per channel, both in the frame size given here and in n, so n is
    // multiplied by the channel count before it indexes frame_. A null packet makes Opus fill in
    // the requested 20 ms itself.
    const int n =
        opus_decode(decoder_, packet, static_cast<opus_int32>(length), frame_.data(), kOpusFrameSamples, 0);
    if (n < 0) {
        *error = std::string("Cannot decode the time-shift audio: ") + opus_strerror(n);
        return false;
    }
    const size_t samples = static_cast<size_t>(n) * static_cast<size_t>(channels_);
    if (resampler_.IsOpen())
        resampler_.Process(frame_.data(), static_cast<size_t>(n), out);
    else
        out->insert(out->end(), frame_.begin(), frame_.begin() + static_cast<std::ptrdiff_t>(samples));
    return true;
}

} // namespace korvo::circbuf
