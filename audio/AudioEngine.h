#pragma once

#include "audio/AudioControl.h"
#include "audio/AudioInterface.h"
#include "audio/BufferSaveTypes.h"
#include "audio/BusEventQueue.h"
#include "audio/CircBufControl.h"
#include "audio/FormatList.h"
#include "audio/GstPtr.h"
#include "audio/IcecastRelay.h"
#include "audio/ListeningEqualizer.h"
#include "audio/ListeningPage.h"
#include "audio/MediaFactory.h"
#include "platform/Equalizer.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The engine's GStreamer objects are only named here (audio/GstPtr.h
// declares them): whoever includes this header (the controller, the
// windows) gets no GStreamer header with it.

namespace korvo {

class CBroadcastServer;
class CBufferSave;
class CPlaybackGraph;
class CRecordingBranch;
class CRecordingWriter;
struct RecordingTarget;

// Owns every GStreamer pipeline of the program: the main graph (capture,
// optional time-shift buffer, tee, listening and recording branches) and the
// playback graph. All operations run on the UI thread; bus messages of the
// pipelines reach it through the notify target (see SetNotifyWindow).
class CAudioEngine : public CAudioInterface {
public:
    // `factory` null: the system's devices and sound output. `pluginFolders`
    // empty: the folders beside the executable, then the build tree.
    explicit CAudioEngine(std::shared_ptr<MediaFactory> factory = nullptr,
                          std::vector<std::string> pluginFolders = {});
    ~CAudioEngine() override;
    CAudioEngine(const CAudioEngine&) = delete;
    CAudioEngine& operator=(const CAudioEngine&) = delete;

    HResult Initialize() override;
    void Shutdown() override;
    void Reserved1() override {}
    void Reserved2() override {}
    HResult SetTimeShift(bool on) override;
    void SetTimeShiftBufferSize(std::uint32_t units1024) override;
    std::uint32_t GetTimeShiftBufferSize() const override;
    HResult StopPlayback() override;
    HResult Pause(bool pause) override;
    void Reserved3() override {}
    HResult SetPosition(std::int64_t position100ns) override;
    HResult GetPositions(std::int64_t& length100ns, std::int64_t& current100ns) override;
    double GetPositionPercent() override;
    void SetPositionPercent(double percent) override;
    HResult GetVolume(std::int32_t& volume) override;
    HResult SetVolume(std::int32_t volume) override;
    HResult GetBalance(std::int32_t& balance) override;
    HResult SetBalance(std::int32_t balance) override;
    void SetMute(bool mute) override;
    bool IsMuted() const override;
    void SetAttribute(const std::string& name, const std::string& value) override;
    std::string GetAttribute(const std::string& name) const override;
    void Reserved4() override {}
    const CodecFormat* GetFormatList() override;
    const CodecFormat* FindFormat(const std::string& description) override;
    const CodecFormat* GetDefaultFormat() override;
    void Reserved5() override {}
    void SetNotifyWindow(UiDispatcher* target) override;
    void HandleGraphEvents() override;
    void OnPlaybackComplete() override {}
    HResult StartRecording(const std::string& fileName, const CodecFormat* format, bool broadcast) override;
    HResult StartBroadcast(const CodecFormat* format) override;
    HResult StopRecording() override;
    void SetBroadcastPort(std::uint32_t port) override;
    std::uint32_t GetBroadcastPort() const override;
    // What the broadcast's listening page shows (station, frequency, the
    // recording); kept for broadcasts started later.
    void SetBroadcastStatus(const BroadcastStatus& status);
    // Relays the broadcast's `target.format` stream to an Icecast server
    // while broadcasting (none: no relay). Takes effect at once during a
    // broadcast. `onStatus` hears every change of the connection, on the
    // relay's thread.
    void SetIcecastRelay(std::optional<IcecastTarget> target, const std::string& password,
                         std::function<void(const CIcecastRelay::Status&)> onStatus = {});
    CIcecastRelay::Status IcecastRelayStatus() const;
    bool IsTimeShiftOn() const override;
    void SetTimeShiftQuality(int index) override;
    int GetTimeShiftQuality() const override;
    bool IsRecording() const override;
    std::string GetRecordingFileName() const override;
    const CodecFormat* GetCurrentFormat() override;
    HResult PlayFile(const std::string& fileName) override;
    bool IsPlaybackOpen() const override;
    bool IsPlayingOtherFile() const override;
    HResult SetRecordFromTimeShift(bool on) override;
    bool GetRecordFromTimeShift() const override;
    void SetRecordingFileName(const std::string& fileName) override;
    void SetCurrentFormat(const CodecFormat* format) override;
    HResult RestoreListening() override;

    // The listening equaliser: heard from the next buffer on, kept across
    // rebuilds of the listening branch; never on what is recorded,
    // broadcast or stored for the time shift.
    void ApplyEqualizer(const EqualizerSettings& settings);
    const EqualizerSettings& AppliedEqualizer() const { return equalizer_; }
    // Whether the listening branch plays with the settings applied last
    // (the gains move there over a few buffers).
    bool IsEqualizerSettled() const { return listeningEqualizer_.Settled(); }
    // Saving what was heard (EngineBufferSave.cpp): the time-shift buffer's
    // stored audio, none while time shift is off or nothing is stored yet.
    std::optional<TimeShiftSpan> GetTimeShiftSpan() const;
    // Writes a stretch of the buffer to a file in a format of the list, on a
    // thread of its own; the main graph goes on untouched. E_UNEXPECTED while
    // a save runs or nobody hears the engine's events (SetNotifyWindow),
    // E_INVALIDARG for a stretch the buffer does not hold or an unusable file
    // name. A file that cannot be made ends the save with WriteFailed.
    HResult StartBufferSave(BufferSaveOrder order);
    // A following save ends with the audio stored by now.
    void StopBufferSave();
    bool IsBufferSaving() const { return bufferSave_ != nullptr; }
    BufferSaveProgress GetBufferSaveProgress() const;

    // Read-only views for status lines and tests.
    bool IsMainGraphBuilt() const { return mainBuilt_; }
    bool IsMainGraphRunning() const { return mainRunning_; }
    GstElement* MainPipeline() const { return pipeline_.get(); }
    // The text of the last error the main pipeline reported (a capture
    // device that went away, ...), empty when none since the last build.
    const std::string& LastGraphError() const { return lastGraphError_; }
    // Why time shift went off by itself (its buffer could not be written:
    // the cache disk is full), empty when it did not since the engine was
    // made. Listening goes on live.
    const std::string& TimeShiftFailure() const { return timeShiftFailure_; }
    // That failure was a full disk.
    bool TimeShiftDiskFull() const { return timeShiftDiskFull_; }

    // Names of the main graph's elements.
    static constexpr const char* kCaptureName = "USB Capture";
    static constexpr const char* kTeeName = "Infinite Tee";
    static constexpr const char* kTimeShiftName = "CircBuf";
    static constexpr const char* kListeningName = "Listening";
    static constexpr const char* kRendererName = "Audio Renderer";

protected:
    // Graph life cycle.
    HResult BuildMainGraph();
    void TearDownMainGraph();
    HResult RunMainGraph();
    HResult StopMainGraph();

    // Capture and listening.
    HResult AddCaptureSource();
    HResult AddTee(GstPad* upstream);
    // A free tee output: an unlinked one among the first four, else a newly
    // requested one while fewer than four exist; null when none is left.
    GstPtr<GstPad> FindFreeTeePin();
    HResult BuildListeningBranch();
    HResult RemoveListeningBranch();
    HResult AddRenderer(GstPad* pin);
    // Adds an element made by `factoryName` to the main pipeline as `name`,
    // linked behind `upstream` (when given). `filter` holds the element once
    // it is in the pipeline, `output` its first source pad on success.
    HResult AddFilterAfter(const char* factoryName, const char* name, GstPad* upstream,
                           GstPtr<GstElement>& filter, GstPtr<GstPad>& output);

    // Time shift.
    HResult InsertTimeShift(GstPad* upstream, std::uint32_t bytes);

    // Recording, broadcast and playback hooks, called at their places in the
    // life cycle.
    HResult BuildRecordingBranch();
    HResult RemoveRecordingBranch();
    void ReleasePlaybackGraph();
    // Stops the playback pipeline when its file has ended.
    HResult StopPlaybackAtEnd();
    // Routes a playback pipeline's bus messages to HandleGraphEvents.
    void WatchPlaybackBus(GstElement* pipeline);

    MediaFactory& Factory() { return *factory_; }
    // Gives the graph that now plays the volume last set (a rebuilt graph
    // starts at full volume and unmuted). Not SetVolume: nothing changed
    // that a front end must store or hear of.
    HResult ApplyVolume();
    // The pad that feeds the tee: the time-shift output when the buffer sits
    // before the tee, else the capture output.
    GstPad* TeeFeedPad() const { return teeFeedPad_.get(); }
    GstElement* Tee() const { return tee_.get(); }
    bool RendererPresent() const { return renderer_ != nullptr; }
    const std::vector<std::pair<std::string, std::string>>& Attributes() const { return attributes_; }

    // Settings and modes.
    bool muted_ = false;
    std::int32_t volume_ = 0;
    bool recording_ = false;
    bool broadcasting_ = false;
    std::string playbackFileName_;
    std::string recordingFileName_;
    bool timeShiftOn_ = false;
    std::uint32_t timeShiftBufferBytes_ = 10240000;
    int timeShiftQuality_ = 1;
    std::uint32_t broadcastPort_ = 1403;
    const CodecFormat* currentFormat_ = nullptr;
    bool recordFromTimeShift_ = false;

    // Graph state.
    bool mainBuilt_ = false;
    bool mainRunning_ = false;
    bool playbackOpen_ = false;
    bool playing_ = false;

    // Main graph objects (each a reference held by the engine).
    GstPtr<GstElement> pipeline_;
    AudioControl mainAudio_;
    // Volume, balance and mute act on this: the main graph's control, or the
    // playback graph's while one is open. Null without either.
    AudioControl* currentAudio_ = nullptr;
    GstPtr<GstElement> source_;
    GstPtr<GstPad> sourcePad_;
    GstPtr<GstElement> timeShift_;
    std::unique_ptr<ICircBufControl> timeShiftControl_;
    GstPtr<GstPad> timeShiftPad_;
    GstPtr<GstPad> teeFeedPad_;
    GstPtr<GstElement> tee_;
    GstPtr<GstPad> listeningTeePad_;
    GstPtr<GstPad> recordingTeePad_;
    GstPtr<GstElement> listening_;
    GstPtr<GstElement> renderer_;
    EqualizerSettings equalizer_;
    ListeningEqualizer listeningEqualizer_;

    BusEventQueue mainEvents_;
    BusEventQueue playbackEvents_;

    // Recording, broadcast and playback (EngineRecording.cpp).
    // Called on the UI thread after a recording stopped because its writer
    // failed (a full disk); the engine has already stopped it cleanly.
    virtual void OnRecordingFailed() {}
    // Called on the UI thread after time shift went off because its buffer
    // failed (TimeShiftFailure says why); listening goes on live.
    virtual void OnTimeShiftFailed() {}
    // The running recording's writers, or null (for status and tests).
    const CRecordingWriter* RecordingWriter() const;
    // S_OK when `format` (null: the default format) can be broadcast, else
    // E_BROADCAST_NEEDS_WMA (audio/EngineErrors.h gives its text).
    HResult CheckBroadcastFormat(const CodecFormat* format);

private:
    struct NotifyLink;
    BusEventQueue::Wake MakeWake();
    // A call any thread may make to run `task` on the engine on the UI
    // thread; false when nobody hears the engine (the task is dropped, as
    // it is when the engine is gone by then).
    using UiPost = std::function<bool(std::function<void(CAudioEngine&)> task)>;
    UiPost MakeUiPost();
    bool HasNotifyTarget() const;
    HResult Rebuild();
    void ReleaseListeningBranchObjects();
    void RemoveTimeShiftFromGraph();
    void DrainMainEvents();
    // The time-shift element's error or warning: `message` from it or not.
    struct TimeShiftTrouble {
        std::string reason;
        bool diskFull = false;
    };
    std::optional<TimeShiftTrouble> TimeShiftTroubleIn(GstMessage* message) const;
    void TurnTimeShiftOffAfterFailure(const TimeShiftTrouble& trouble);
    void DrainPlaybackEvents();
    // Recording side (EngineRecording.cpp).
    void DrainRecordingEvents();
    RecordingTarget CurrentRecordingTarget() const;
    void EndBufferSave(BufferSaveEnd end, std::uint64_t savedBytes, const std::string& error);
    HResult AttachNetworkSink();
    struct StartState {
        std::string fileName;
        const CodecFormat* format;
        bool broadcasting;
    };
    void RecoverFromFailedStart(const StartState& before);
    void FinishRecording();
    HResult BuildPlaybackGraph(const std::string& fileName);
    // The playback side of Pause and the percent operations.
    HResult PausePlayback(bool pause);
    double PlaybackPositionPercent();
    void SetPlaybackPositionPercent(double percent);

    std::shared_ptr<MediaFactory> factory_;
    std::shared_ptr<NotifyLink> notify_;
    std::vector<std::pair<std::string, std::string>> attributes_; // newest first
    std::string lastGraphError_;
    std::string timeShiftFailure_;
    bool timeShiftDiskFull_ = false;

    // Recording side (EngineRecording.cpp). The broadcast listener outlives
    // the writers it serves, so it is declared first.
    CFormatList formats_;
    std::unique_ptr<CBroadcastServer> broadcastServer_;
    BroadcastStatus broadcastStatus_;
    // The relay sends through the server, so it is declared after it.
    std::unique_ptr<CIcecastRelay> icecastRelay_;
    std::optional<IcecastTarget> icecastTarget_;
    std::string icecastPassword_;
    std::function<void(const CIcecastRelay::Status&)> icecastStatusCallback_;
    void StartIcecastRelay();
    std::unique_ptr<CRecordingBranch> recordingBranch_;
    bool startingRecording_ = false; // StartRecording is building its branch
    std::unique_ptr<CPlaybackGraph> playback_;
    AudioControl playbackAudio_;
    std::int64_t rememberedLength_ = 0; // 100-ns units; 0: not known

    // The save out of the time-shift buffer that runs, and whom it tells.
    std::unique_ptr<CBufferSave> bufferSave_;
    std::function<void(BufferSaveEnd, std::uint64_t, const std::string&)> bufferSaveEnded_;
};

} // namespace korvo
