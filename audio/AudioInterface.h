/*
 * Declares the abstract boundary through which callers drive capture, listening, recording,
 * broadcast and playback; CAudioEngine implements it. Operations that can fail return an HResult,
 * while further results come back through reference parameters. Pipeline messages take a separate
 * path: a target given to SetNotifyWindow receives tasks that call HandleGraphEvents, so the
 * engine's state changes on the UI thread.
 */
#pragma once

#include "platform/ResultCodes.h"

#include <cstdint>
#include <string>

namespace korvo {

class UiDispatcher;
struct CodecFormat;

// The audio engine's operations. Their order is fixed: windows, the radio
// controller and the scheduler reach the engine through it. The five
// ReservedN slots keep the order of operations that nothing calls.
class CAudioInterface {
public:
    virtual HResult Initialize() = 0;
    virtual void Shutdown() = 0;
    virtual void Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual HResult SetTimeShift(bool on) = 0;
    // Counts blocks of 1024 bytes, whereas CAudioEngine stores bytes: its initial 10240000 bytes
    // equal 10000 units.
    virtual void SetTimeShiftBufferSize(std::uint32_t units1024) = 0;
    virtual std::uint32_t GetTimeShiftBufferSize() const = 0;
    virtual HResult StopPlayback() = 0;
    virtual HResult Pause(bool pause) = 0;
    virtual void Reserved3() = 0;
    // One second is 10000000 of these 100-ns units.
    virtual HResult SetPosition(std::int64_t position100ns) = 0;
    virtual HResult GetPositions(std::int64_t& length100ns, std::int64_t& current100ns) = 0;
    virtual double GetPositionPercent() = 0;
    virtual void SetPositionPercent(double percent) = 0;
    // In CAudioEngine, volume, balance and mute act on the playback graph while one is open,
    // otherwise on the main graph.
    virtual HResult GetVolume(std::int32_t& volume) = 0;
    virtual HResult SetVolume(std::int32_t volume) = 0;
    virtual HResult GetBalance(std::int32_t& balance) = 0;
    virtual HResult SetBalance(std::int32_t balance) = 0;
    virtual void SetMute(bool mute) = 0;
    virtual bool IsMuted() const = 0;
    virtual void SetAttribute(const std::string& name, const std::string& value) = 0;
    virtual std::string GetAttribute(const std::string& name) const = 0;
    virtual void Reserved4() = 0;
    virtual const CodecFormat* GetFormatList() = 0;
    virtual const CodecFormat* FindFormat(const std::string& description) = 0;
    virtual const CodecFormat* GetDefaultFormat() = 0;
    virtual void Reserved5() = 0;
    // Graph events are delivered as tasks posted to `target` (the UI thread);
    // each task calls HandleGraphEvents. Null stops the delivery.
    virtual void SetNotifyWindow(UiDispatcher* target) = 0;
    virtual void HandleGraphEvents() = 0;
    // CAudioEngine overrides this with an empty body.
    virtual void OnPlaybackComplete() = 0;
    // Its place among the operations is part of the fixed order; moving it would shift the virtual
    // slots of those after it.
    virtual ~CAudioInterface() = default;
    virtual HResult StartRecording(const std::string& fileName, const CodecFormat* format,
                                   bool broadcast) = 0;
    virtual HResult StartBroadcast(const CodecFormat* format) = 0;
    virtual HResult StopRecording() = 0;
    // CBroadcastServer::Open rejects ports above 65535 with E_INVALIDARG.
    virtual void SetBroadcastPort(std::uint32_t port) = 0;
    virtual std::uint32_t GetBroadcastPort() const = 0;
    virtual bool IsTimeShiftOn() const = 0;
    virtual void SetTimeShiftQuality(int index) = 0;
    virtual int GetTimeShiftQuality() const = 0;
    virtual bool IsRecording() const = 0;
    virtual std::string GetRecordingFileName() const = 0;
    virtual const CodecFormat* GetCurrentFormat() = 0;
    virtual HResult PlayFile(const std::string& fileName) = 0;
    virtual bool IsPlaybackOpen() const = 0;
    virtual bool IsPlayingOtherFile() const = 0;
    virtual HResult SetRecordFromTimeShift(bool on) = 0;
    virtual bool GetRecordFromTimeShift() const = 0;
    virtual void SetRecordingFileName(const std::string& fileName) = 0;
    // CAudioEngine keeps its current format as a pointer, so the CodecFormat must outlive that
    // use.
    virtual void SetCurrentFormat(const CodecFormat* format) = 0;
    virtual HResult RestoreListening() = 0;
};

} // namespace korvo
