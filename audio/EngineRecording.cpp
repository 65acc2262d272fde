// The engine's recording, broadcast, playback and format operations.
#include "audio/AudioEngine.h"
#include "audio/BroadcastServer.h"
#include "audio/EngineErrors.h"
#include "audio/PlaybackGraph.h"
#include "audio/RecordingBranch.h"
#include "platform/XdgFolders.h"
#include "wavwriter/PcmDestFactory.h"

#include <gst/gst.h>

namespace korvo {

namespace {

// How long PlayFile lets the playback graph get ready before running it.
constexpr std::chrono::milliseconds kPlaybackStartWait{1000};

} // namespace

// ---- Formats --------------------------------------------------------------

const CodecFormat* CAudioEngine::GetFormatList()
{
    return formats_.First();
}

const CodecFormat* CAudioEngine::FindFormat(const std::string& description)
{
    return formats_.Find(description);
}

const CodecFormat* CAudioEngine::GetDefaultFormat()
{
    return formats_.Default();
}

const CodecFormat* CAudioEngine::GetCurrentFormat()
{
    if (!currentFormat_)
        currentFormat_ = GetDefaultFormat();
    return currentFormat_;
}

// ---- Recording branch -----------------------------------------------------

// What the branch writes now: the recording's file (none for a broadcast
// without a recording: the network stream needs no file) and the stream for
// the network when broadcasting in WMA. No current format records WAV.
RecordingTarget CAudioEngine::CurrentRecordingTarget() const
{
    RecordingTarget target;
    target.kind = currentFormat_ ? currentFormat_->kind : kFormatKindWav;
    if (currentFormat_)
        target.config = currentFormat_->config;
    const bool records = recording_ || startingRecording_;
    target.broadcast = broadcasting_ && target.kind == kFormatKindWma;
    if (records)
        target.fileName = recordingFileName_;
    target.attributes = attributes_;
    return target;
}

HResult CAudioEngine::BuildRecordingBranch()
{
    const RecordingTarget target = CurrentRecordingTarget();
    if (!IsKnownFormatKind(target.kind))
        return S_OK;
    if (!recordingBranch_)
        recordingBranch_ = std::make_unique<CRecordingBranch>(pcmdest::kFactoryName);
    if (target.broadcast) {
        // The port first, so a port in use leaves the file untouched.
        const HResult hr = AttachNetworkSink();
        if (Failed(hr))
            return hr;
    }
    if (!recordingTeePad_)
        recordingTeePad_ = FindFreeTeePin();
    const HResult hr = recordingBranch_->Build(pipeline_.get(), recordingTeePad_.get(), target);
    if (Failed(hr))
        return hr;
    CRecordingWriter* writer = recordingBranch_->Writer();
    writer->SetErrorCallback([wake = MakeWake()] { wake(); });
    if (broadcastServer_)
        broadcastServer_->SetSink(writer->NetworkSink());
    // The open-format streams encode the captured audio themselves.
    if (target.broadcast && broadcastServer_)
        recordingBranch_->SetAudioTap(
            [server = broadcastServer_.get()](GstSample* s) { server->PushAudio(s); });
    else
        recordingBranch_->SetAudioTap({});
    return S_OK;
}

// Opens the listener on the broadcast port unless it already listens there
// (a rebuild during a broadcast keeps its listeners). The port in use is
// written back, so port 0 asks the system for a free one.
HResult CAudioEngine::AttachNetworkSink()
{
    if (!broadcastServer_)
        broadcastServer_ = std::make_unique<CBroadcastServer>();
    if (broadcastServer_->IsOpen())
        return S_OK;
    broadcastServer_->SetStatus(broadcastStatus_);
    std::uint32_t port = broadcastPort_;
    const HResult hr = broadcastServer_->Open(port);
    if (Succeeded(hr)) {
        broadcastPort_ = port;
        StartIcecastRelay();
    }
    return hr;
}

void CAudioEngine::StartIcecastRelay()
{
    if (icecastRelay_)
        icecastRelay_->Stop();
    if (!icecastTarget_ || !broadcastServer_ || !broadcastServer_->IsOpen())
        return;
    if (!icecastRelay_)
        icecastRelay_ = std::make_unique<CIcecastRelay>(*broadcastServer_);
    icecastRelay_->SetStatusCallback(icecastStatusCallback_);
    icecastRelay_->Start(*icecastTarget_, icecastPassword_, broadcastStatus_.station);
}

void CAudioEngine::SetIcecastRelay(std::optional<IcecastTarget> target, const std::string& password,
                                   std::function<void(const CIcecastRelay::Status&)> onStatus)
{
    icecastTarget_ = std::move(target);
    icecastPassword_ = password;
    icecastStatusCallback_ = std::move(onStatus);
    if (icecastRelay_ || (broadcastServer_ && broadcastServer_->IsOpen()))
        StartIcecastRelay();
}

CIcecastRelay::Status CAudioEngine::IcecastRelayStatus() const
{
    return icecastRelay_ ? icecastRelay_->CurrentStatus() : CIcecastRelay::Status{};
}

// The feed leaves the main graph; the writers wait for the next build of
// the branch (a rebuild) or for the end of the recording.
HResult CAudioEngine::RemoveRecordingBranch()
{
    if (recordingBranch_)
        recordingBranch_->Detach();
    if (recordingTeePad_) {
        if (tee_)
            gst_element_release_request_pad(tee_.get(), recordingTeePad_.get());
        recordingTeePad_.reset();
    }
    return S_OK;
}

// The writers complete their files; the listeners are let go.
void CAudioEngine::FinishRecording()
{
    if (recordingBranch_)
        recordingBranch_->Finish();
    if (icecastRelay_)
        icecastRelay_->Stop(); // never waits long: its waits are bounded
    if (broadcastServer_) {
        broadcastServer_->Close();
        broadcastServer_->SetSink(nullptr);
    }
}

void CAudioEngine::SetBroadcastStatus(const BroadcastStatus& status)
{
    broadcastStatus_ = status;
    if (broadcastServer_)
        broadcastServer_->SetStatus(status);
}

const CRecordingWriter* CAudioEngine::RecordingWriter() const
{
    return recordingBranch_ ? recordingBranch_->Writer() : nullptr;
}

// ---- Start and stop -------------------------------------------------------

// The network stream is WMA: a broadcast in WAV would serve nothing.
HResult CAudioEngine::CheckBroadcastFormat(const CodecFormat* format)
{
    const CodecFormat* chosen = format ? format : GetDefaultFormat();
    return chosen && chosen->kind == kFormatKindWma ? S_OK : E_BROADCAST_NEEDS_WMA;
}

HResult CAudioEngine::StartRecording(const std::string& fileName, const CodecFormat* format, bool broadcast)
{
    if (broadcast && Failed(CheckBroadcastFormat(format)))
        return E_BROADCAST_NEEDS_WMA;
    const StartState before{recordingFileName_, currentFormat_, broadcasting_};
    SetRecordingFileName(fileName);
    SetCurrentFormat(format ? format : GetDefaultFormat());
    broadcasting_ = broadcast;
    StopMainGraph();
    startingRecording_ = true;
    const HResult hr = BuildRecordingBranch();
    startingRecording_ = false;
    if (Failed(hr)) {
        RecoverFromFailedStart(before);
        return hr;
    }
    if (!playbackOpen_ && !renderer_)
        BuildListeningBranch();
    RunMainGraph();
    ApplyVolume();
    recording_ = true;
    return S_OK;
}

HResult CAudioEngine::StartBroadcast(const CodecFormat* format)
{
    if (Failed(CheckBroadcastFormat(format)))
        return E_BROADCAST_NEEDS_WMA;
    const StartState before{recordingFileName_, currentFormat_, broadcasting_};
    SetCurrentFormat(format ? format : GetDefaultFormat());
    broadcasting_ = true;
    StopMainGraph();
    const HResult hr = BuildRecordingBranch();
    if (Failed(hr)) {
        RecoverFromFailedStart(before);
        return hr;
    }
    if (!playbackOpen_ && !renderer_)
        BuildListeningBranch();
    RunMainGraph();
    ApplyVolume();
    return S_OK;
}

// A start that failed leaves no half-built branch behind (it would fail
// every later rebuild). Writers that were running before and are still
// there (the port was in use) keep going with their own settings; when
// they are gone, recording and broadcasting are over.
void CAudioEngine::RecoverFromFailedStart(const StartState& before)
{
    const CRecordingWriter* writer = RecordingWriter();
    if (!writer || writer->HasFailed() || (!recording_ && !before.broadcasting)) {
        RemoveRecordingBranch();
        FinishRecording();
        recording_ = false;
        broadcasting_ = false;
        return;
    }
    recordingFileName_ = before.fileName;
    currentFormat_ = before.format;
    broadcasting_ = before.broadcasting;
    if (!recordingBranch_->HasFeed()) {
        if (!recordingTeePad_)
            recordingTeePad_ = FindFreeTeePin();
        recordingBranch_->Build(pipeline_.get(), recordingTeePad_.get(), writer->Target());
    }
}

HResult CAudioEngine::StopRecording()
{
    StopMainGraph();
    RemoveRecordingBranch();
    FinishRecording();
    if (!playbackOpen_ && !renderer_)
        BuildListeningBranch();
    if (renderer_)
        RunMainGraph();
    ApplyVolume();
    recording_ = false;
    broadcasting_ = false;
    return S_OK;
}

// A writer that failed (a full disk) ends the recording cleanly: what was
// written stays a valid file, and listening goes on.
void CAudioEngine::DrainRecordingEvents()
{
    const CRecordingWriter* writer = RecordingWriter();
    if (!writer || !writer->HasFailed() || (!recording_ && !broadcasting_))
        return;
    StopRecording();
    OnRecordingFailed();
}

// ---- Playback ---------------------------------------------------------------

HResult CAudioEngine::PlayFile(const std::string& fileName)
{
    if (playing_) {
        const HResult hr = playback_ ? playback_->Stop() : S_OK;
        if (Failed(hr))
            return hr;
        playing_ = false;
    }
    if (playbackOpen_)
        ReleasePlaybackGraph();
    if (renderer_)
        RemoveListeningBranch();
    HResult hr = BuildPlaybackGraph(fileName);
    if (Failed(hr))
        return hr;
    // Bounded: the graph usually gets ready in a few milliseconds.
    hr = playback_->WaitUntilReady(kPlaybackStartWait);
    if (Succeeded(hr))
        hr = playback_->Run();
    if (Failed(hr))
        return hr;
    playing_ = true;
    ApplyVolume();
    return S_OK;
}

HResult CAudioEngine::BuildPlaybackGraph(const std::string& fileName)
{
    playback_ = std::make_unique<CPlaybackGraph>();
    playbackOpen_ = true;
    rememberedLength_ = 0;
    const HResult hr = playback_->Open(fileName, Factory().CreateRenderer());
    if (playback_->Pipeline()) {
        WatchPlaybackBus(playback_->Pipeline());
        playbackAudio_.Reset(playback_->Volume(), playback_->Panorama());
        currentAudio_ = &playbackAudio_;
    }
    if (Succeeded(hr))
        playbackFileName_ = fileName;
    return hr;
}

void CAudioEngine::ReleasePlaybackGraph()
{
    if (currentAudio_ != &mainAudio_)
        currentAudio_ = pipeline_ ? &mainAudio_ : nullptr;
    playbackEvents_.Detach();
    playbackAudio_.Reset();
    playback_.reset();
    playbackOpen_ = false;
    playing_ = false;
}

HResult CAudioEngine::StopPlayback()
{
    if (!playbackOpen_)
        return S_OK;
    if (playing_ && playback_) {
        const HResult hr = playback_->Stop();
        if (Failed(hr))
            return hr;
        playing_ = false;
    }
    ReleasePlaybackGraph();
    return S_OK;
}

HResult CAudioEngine::StopPlaybackAtEnd()
{
    return playback_ ? playback_->Stop() : S_OK;
}

bool CAudioEngine::IsPlaybackOpen() const
{
    return playbackOpen_;
}

bool CAudioEngine::IsPlayingOtherFile() const
{
    return playing_ && mainRunning_ && playbackFileName_ != recordingFileName_;
}

// The length of a WMA recording being written is what was recorded so far;
// that of any other file is the file's own, asked once per file.
HResult CAudioEngine::GetPositions(std::int64_t& length100ns, std::int64_t& current100ns)
{
    length100ns = 0;
    current100ns = 0;
    if (playback_)
        playback_->Position(current100ns); // not known yet counts as the start
    const CRecordingWriter* writer = RecordingWriter();
    if (writer && writer->Target().kind == kFormatKindWma && !IsPlayingOtherFile()) {
        length100ns = writer->RecordedLength100ns();
        rememberedLength_ = length100ns;
    } else {
        if (rememberedLength_ == 0 && playback_)
            playback_->Length(rememberedLength_);
        length100ns = rememberedLength_;
    }
    if (length100ns == 0 && current100ns == 0)
        rememberedLength_ = 0;
    return S_OK;
}

HResult CAudioEngine::SetPosition(std::int64_t position100ns)
{
    if (playback_)
        playback_->SetPosition(position100ns);
    return S_OK;
}

double CAudioEngine::PlaybackPositionPercent()
{
    std::int64_t length = 0;
    std::int64_t current = 0;
    GetPositions(length, current);
    return length > 0 ? static_cast<double>(current) / static_cast<double>(length) * 100.0 : 0.0;
}

void CAudioEngine::SetPlaybackPositionPercent(double percent)
{
    std::int64_t length = 0;
    std::int64_t current = 0;
    GetPositions(length, current);
    SetPosition(static_cast<std::int64_t>(percent / 100.0 * static_cast<double>(length)));
}

HResult CAudioEngine::PausePlayback(bool pause)
{
    if (!playback_)
        return S_OK;
    return pause ? playback_->Pause() : playback_->Run();
}

} // namespace korvo
