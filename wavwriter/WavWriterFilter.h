#pragma once

#include "wavwriter/WaveHeader.h"

#include <cstdint>
#include <gst/gst.h>

G_BEGIN_DECLS

// The WAV writer element: raw audio in, a RIFF WAVE byte stream out.
//
// Every buffer leaves with its byte position in the file as offset (the
// header length plus the data passed so far) behind a BYTES segment that
// places it there; when the stream ends, a BYTES segment at 0 and the header
// with the final lengths follow, so the file writer downstream (filesink)
// seeks back and completes the file. The element does no file I/O itself.
//
// Chain and serialised events run on the streaming thread; the state change
// that resets the lengths runs while the pads are inactive, so the lengths
// need no lock.
struct CWavWriterFilter {
    GstElement parent;
    GstPad* sinkpad;
    GstPad* srcpad;

    korvo::ByteBlock* formatBlock; // wave format of the negotiated caps; empty until then
    std::uint32_t headerLength;    // 28 + size of the format block
    std::uint32_t dataLength;      // sample bytes accepted downstream since the start
    gboolean headerReserved;       // the provisional header went out
    gboolean needSegment;          // the next buffer needs a segment that places it
    gboolean limitReported;        // the 4 GiB error was posted once this run
};

struct CWavWriterFilterClass {
    GstElementClass parent_class;
};

GType c_wav_writer_filter_get_type(void);

G_END_DECLS
