#pragma once

// How the program finds the WAV writer plug-in, pcmdest, and creates its
// element. The plug-in file is loaded with gst_plugin_load_file(); its init
// registers the element factory below, by which the recording branch creates
// the writer.
namespace korvo::pcmdest {

// Class identifier under which the WAV writer was always known; the factory
// name is what stands for it on GStreamer.
inline constexpr char kClassId[] = "{4C988D4E-FFE2-4349-BC6B-C2CB8AA68BCC}";
inline constexpr char kPluginFileName[] = "libgstpcmdest.so";
inline constexpr char kFactoryName[] = "korvopcmdest";
inline constexpr char kElementLongName[] = "Korvo WAV Out";
// guint property: milliseconds of audio between updates of the header while
// recording; 0 writes it only at the end of the stream. May change while
// playing.
inline constexpr char kPropHeaderInterval[] = "header-interval";
inline constexpr unsigned kDefaultHeaderIntervalMs = 2000;
// gboolean property, set before the stream starts: reserve room for an RF64
// header, so the file may pass 4 GiB (RF64 from then on). Off: a plain RIFF
// header and the 4 GiB limit of a RIFF file.
inline constexpr char kPropLargeFile[] = "large-file";
// guint64 property for tests: the largest RIFF size written in the RIFF
// form when large-file is on (the format's own limit, 4 GiB less 1 byte,
// by default).
inline constexpr char kPropRiffLimit[] = "riff-limit";
// The element is a GstTagSetter and takes upstream tags: title, artist,
// comment, date and organization (the station) go into a LIST/INFO chunk
// before the data (INAM, IART, ICMT, ICRD, ISRC).

} // namespace korvo::pcmdest
