#pragma once

#include <cstdint>

namespace korvo::circbuf {

// How the ring keeps audio at one quality. Quality 100 keeps the input PCM
// byte for byte. Lower qualities keep one fixed-size record per 20 ms of
// audio: a 2-byte little-endian length, then a constant-bit-rate Opus packet,
// padded to the record size. Fixed records keep every stored moment
// addressable by its position, so seeking is arithmetic, not a search.
//
// Bytes per second kept, against what the engine sizes the buffer for
// (1024000 / seconds per 1000 units of 1024 bytes):
//   quality 0-4    56 kbit/s   142-byte records   7100 B/s  (sized for  7314)
//   quality 5-39   64 kbit/s   162-byte records   8100 B/s  (sized for  8533)
//   quality 40-99 112 kbit/s   282-byte records  14100 B/s  (sized for 14628)
//   quality 100    PCM                          176400 B/s  (sized for 186181)
// so a buffer sized for N minutes at a quality holds at least N minutes, and
// a higher quality keeps more audio data per second.
struct StorageFormat {
    int bitrate = 0;             // bits per second of the Opus stream; 0 keeps PCM
    uint64_t recordBytes = 0;    // bytes of one stored record (PCM: one frame)
    uint64_t recordPcmBytes = 0; // bytes of input audio one record stands for
    int recordFrames = 0;        // input frames one record stands for

    bool Compressed() const { return bitrate > 0; }
};

inline constexpr int kOpusRate = 48000;
inline constexpr int kRecordsPerSecond = 50; // 20 ms per record
inline constexpr int kOpusFrameSamples = kOpusRate / kRecordsPerSecond;
inline constexpr uint64_t kRecordHeaderBytes = 2;

// The Opus bit rate a quality value stores at: the tier of the nearest lower
// table value (0, 5, 40); 0 for 100, which keeps PCM.
int OpusBitrateForQuality(unsigned quality);

// The storage for a quality and an input format (S16 interleaved). Inputs the
// codec path does not take are kept as PCM whatever the quality: more than two
// channels, or a rate whose 20 ms are not a whole number of frames.
StorageFormat ChooseStorageFormat(unsigned quality, int rate, int channels);

} // namespace korvo::circbuf
