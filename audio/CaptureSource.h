#pragma once

#include "audio/GstPtr.h"
#include "platform/ResultCodes.h"

#include <optional>
#include <string>
#include <vector>

namespace korvo {

// The receiver's capture function as the system names it, then its product name.
inline constexpr char kCaptureDeviceName[] = "USB Audio Device";
inline constexpr char kCaptureProductName[] = "Korvo";
// Inputs of the capture device, in the order they are tried.
inline constexpr char kMicrophoneInput[] = "Microphone";
inline constexpr char kAnalogConnectorInput[] = "Analog Connector";
// The capsfilter inside the capture bin that holds the capture format.
inline constexpr char kCaptureFormatName[] = "Capture Format";

// The receiver's input among the system's inputs: exact, case-sensitive
// match, "USB Audio Device" before "Korvo" whatever their order.
std::optional<std::string> ChooseCaptureDevice(const std::vector<std::string>& inputs);

// Wraps the capture element with the converters that bring its output to the
// capture format, behind one "src" pad. Takes `device` (floating or a
// reference handed over); null on failure.
GstPtr<GstElement> MakeCaptureBin(GstElement* device);

// Sets the capture format (interleaved PCM of `channels` x `bytesPerSample`
// at `rate`) and 50 ms buffers on a bin made by MakeCaptureBin.
HResult SetCaptureFormat(GstElement* captureBin, int channels, int bytesPerSample, int rate);

} // namespace korvo
