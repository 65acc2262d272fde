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

} // namespace korvo::pcmdest
