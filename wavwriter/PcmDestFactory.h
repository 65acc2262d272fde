#pragma once

// How the program finds the WAV writer plug-in and creates its element.
// The plug-in file is loaded with gst_plugin_load_file(); its init registers
// the element factory below, by which the recording branch creates the writer.
namespace korvo {

// Class identifier under which the WAV writer was always known; the factory
// name is what stands for it on GStreamer.
inline constexpr char kWavWriterClassId[] = "{4C988D4E-FFE2-4349-BC6B-C2CB8AA68BCC}";
inline constexpr char kWavWriterFactoryName[] = "korvopcmdest";
inline constexpr char kWavWriterLongName[] = "Korvo WAV Out";
inline constexpr char kWavWriterPluginFile[] = "libgstpcmdest.so";
// guint property: milliseconds of audio between updates of the header while
// recording; 0 writes it only at the end of the stream. May change while
// playing.
inline constexpr char kWavWriterPropHeaderInterval[] = "header-interval";
inline constexpr unsigned kWavWriterDefaultHeaderIntervalMs = 2000;

} // namespace korvo
