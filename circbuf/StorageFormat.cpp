/*
 * Picks how audio is stored and derives the record sizes that position arithmetic rests on.
 * Formats that cannot take the codec path fall back to PCM with one frame per record.
 */
#include "circbuf/StorageFormat.h"

#include <glib.h>

namespace korvo::circbuf {

int OpusBitrateForQuality(unsigned quality)
{
    if (quality >= 100)
        return 0;
    if (quality >= 40)
        return 112000;
    if (quality >= 5)
        return 64000;
    return 56000;
}

StorageFormat ChooseStorageFormat(unsigned quality, int rate, int channels)
{
    StorageFormat f;
    const uint64_t bpf = 2 * static_cast<uint64_t>(channels > 0 ? channels : 1);
    // The codec path hands S16LE samples to APIs that take native ones.
    const bool littleEndian = G_BYTE_ORDER == G_LITTLE_ENDIAN;
    const int bitrate = OpusBitrateForQuality(quality);
    // 20 ms at 11025 Hz would be 220.5 frames, so that rate stays PCM.
    if (bitrate == 0 || channels < 1 || channels > 2 || rate <= 0 || rate % kRecordsPerSecond != 0 ||
        !littleEndian) {
        f.recordBytes = f.recordPcmBytes = bpf;
        f.recordFrames = 1;
        return f;
    }
    f.bitrate = bitrate;
    // At 112000 bits per second this is 2 + 14000 / 50 = 282 bytes. With 44100 Hz stereo input,
    // such a record stands for 882 frames, or 3528 bytes of PCM.
    f.recordBytes = kRecordHeaderBytes + static_cast<uint64_t>(bitrate) / 8 / kRecordsPerSecond;
    f.recordFrames = rate / kRecordsPerSecond;
    f.recordPcmBytes = static_cast<uint64_t>(f.recordFrames) * bpf;
    return f;
}

} // namespace korvo::circbuf
