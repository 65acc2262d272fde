#include "audio/AudioEngine.h"

#include "audio/BroadcastServer.h"
#include "audio/BufferSave.h"
#include "audio/GstInit.h"
#include "audio/GstMediaFactory.h"
#include "audio/PlaybackGraph.h"
#include "audio/PluginRegistry.h"
#include "audio/RecordingBranch.h"
#include "circbuf/CircBufFactory.h"
#include "platform/UiDispatcher.h"
#include "wavwriter/PcmDestFactory.h"

#include <gst/gst.h>

namespace korvo {

// Shared with the bus handlers: where a drain task goes, and whether the
// engine still exists when it runs.
struct CAudioEngine::NotifyLink {
    // Guards both pointers below, which are read by wakes and changed by SetNotifyWindow and the
    // destructor.
    std::mutex mutex;
    UiDispatcher* target = nullptr;
    // Cleared by the destructor, so a drain task still waiting then finds no engine and does
    // nothing.
    CAudioEngine* engine = nullptr;
};

CAudioEngine::CAudioEngine(std::shared_ptr<MediaFactory> factory, std::vector<std::string> pluginFolders)
    : factory_(std::move(factory)), notify_(std::make_shared<NotifyLink>())
{
    notify_->engine = this;
    if (!factory_)
        factory_ = std::make_shared<GstMediaFactory>();
    if (pluginFolders.empty())
        pluginFolders = DefaultPluginFolders();
    RegisterFilterPlugin(pluginFolders, circbuf::kPluginFileName);
    RegisterFilterPlugin(pluginFolders, pcmdest::kPluginFileName);
}

CAudioEngine::~CAudioEngine()
{
    // The graphs go first. Clearing the link afterwards turns any task already posted into a
    // no-op.
    Shutdown();
    std::lock_guard lock(notify_->mutex);
    notify_->engine = nullptr;
    notify_->target = nullptr;
}

// ---- Life cycle -----------------------------------------------------------

HResult CAudioEngine::Initialize()
{
    if (!EnsureGstInitialized())
        return E_FAIL;
    HResult hr = BuildMainGraph();
    // A graph that failed to build is not started, but what was built stays until the next
    // teardown.
    if (Succeeded(hr))
        hr = RunMainGraph();
    return hr;
}

void CAudioEngine::Shutdown()
{
    // Playback is stopped first, while the main graph still exists.
    if (playbackOpen_)
        StopPlayback();
    StopMainGraph();
    TearDownMainGraph();
    attributes_.clear();
}

HResult CAudioEngine::BuildMainGraph()
{
    if (!EnsureGstInitialized())
        return E_FAIL;
    if (pipeline_)
        TearDownMainGraph();

    pipeline_ = Sink(gst_pipeline_new("Main Graph"));
    if (!pipeline_)
        return E_FAIL;
    lastGraphError_.clear();
    // Attached before any element is added, so errors from the first state change onwards are
    // queued.
    mainEvents_.Attach(pipeline_.get(), MakeWake());
    // During file playback the volume calls stay with the playback's control.
    if (!playbackOpen_)
        currentAudio_ = &mainAudio_;

    HResult hr = AddCaptureSource();
    if (Failed(hr))
        return hr;

    // The tee is fed by the source directly, or by the time shift's output when both time shift
    // settings are on. With only one of them on, no time shift is inserted.
    teeFeedPad_ = Ref(sourcePad_.get());
    if (timeShiftOn_ && recordFromTimeShift_) {
        hr = InsertTimeShift(sourcePad_.get(), timeShiftBufferBytes_);
        if (Failed(hr))
            return hr;
        teeFeedPad_ = Ref(timeShiftPad_.get());
    }

    hr = AddTee(teeFeedPad_.get());
    if (Failed(hr))
        return hr;

    // Pads taken from an earlier tee are of no use with the new one.
    listeningTeePad_.reset();
    recordingTeePad_.reset();

    if (recording_ || broadcasting_) {
        hr = BuildRecordingBranch();
        if (Failed(hr))
            return hr;
    }

    // Set before the listening branch is tried, so a failure there still leaves a graph that
    // counts as built.
    mainBuilt_ = true;

    // While a file plays, the graph gets no listening branch; RestoreListening can add it later.
    if (!renderer_ && !playbackOpen_)
        hr = BuildListeningBranch();
    return hr;
}

void CAudioEngine::TearDownMainGraph()
{
    RemoveRecordingBranch();
    RemoveListeningBranch();
    ReleasePlaybackGraph();

    // Elements leave a pipeline only when it holds no more data.
    if (pipeline_)
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);

    // An element that was created but never added has no parent in this pipeline, so its reference
    // is just dropped; removing it from the bin would be an error.
    auto removeElement = [this](GstPtr<GstElement>& element) {
        if (!element)
            return;
        if (pipeline_ && GST_OBJECT_PARENT(element.get()) == GST_OBJECT(pipeline_.get()))
            gst_bin_remove(GST_BIN(pipeline_.get()), element.get());
        element.reset();
    };

    // Pads and the control interface are released before the element they belong to.
    sourcePad_.reset();
    removeElement(source_);
    timeShiftControl_.reset();
    timeShiftPad_.reset();
    removeElement(timeShift_);
    teeFeedPad_.reset();
    listeningTeePad_.reset();
    removeElement(tee_);
    mainEvents_.Detach();
    mainAudio_.Reset();
    // With no current control, SetVolume and SetMute just store their values until a new graph is
    // built.
    if (currentAudio_ == &mainAudio_)
        currentAudio_ = nullptr;
    pipeline_.reset();
    recordingTeePad_.reset();
    mainBuilt_ = false;
    mainRunning_ = false;
}

HResult CAudioEngine::RunMainGraph()
{
    // Only an outright failure counts. A pipeline that is still changing state asynchronously is
    // treated as running.
    if (pipeline_ && gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return E_FAIL;
    mainRunning_ = true;
    return S_OK;
}

HResult CAudioEngine::StopMainGraph()
{
    if (pipeline_ && gst_element_set_state(pipeline_.get(), GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE)
        return E_FAIL;
    mainRunning_ = false;
    return S_OK;
}

// A setting that decides the graph's shape changed: build it anew, run it
// if it ran, and make the audio audible at the stored volume.
HResult CAudioEngine::Rebuild()
{
    bool ran = false;
    if (mainRunning_) {
        StopMainGraph();
        ran = true;
    }
    // A build that failed after adding the capture source still counts as a
    // graph to rebuild, so turning a failing setting back off restores it.
    if (!mainBuilt_ && !source_)
        return S_OK;
    TearDownMainGraph();
    HResult hr = BuildMainGraph();
    if (ran && tee_) {
        const HResult run = RunMainGraph();
        if (Succeeded(hr))
            hr = run;
    } else if (ran) {
        // The build stopped before the tee: a source that feeds nothing is
        // not started, but the graph stays meant to run, so the next rebuild
        // starts it again.
        mainRunning_ = true;
    }
    ApplyVolume();
    return hr;
}

HResult CAudioEngine::SetTimeShift(bool on)
{
    // An unchanged setting returns early and spares the listener the gap of a rebuild.
    if (on == timeShiftOn_)
        return S_OK;
    timeShiftOn_ = on;
    return Rebuild();
}

HResult CAudioEngine::SetRecordFromTimeShift(bool on)
{
    if (on == recordFromTimeShift_)
        return S_OK;
    recordFromTimeShift_ = on;
    return Rebuild();
}

HResult CAudioEngine::RestoreListening()
{
    if (!source_)
        return S_OK;
    HResult hr = S_OK;
    if (!renderer_) {
        StopMainGraph();
        hr = BuildListeningBranch();
    }
    if (!mainRunning_) {
        const HResult run = RunMainGraph();
        if (Succeeded(hr))
            hr = run;
    }
    const HResult volume = ApplyVolume();
    return Succeeded(hr) ? volume : hr;
}

// ---- Settings -------------------------------------------------------------

void CAudioEngine::SetTimeShiftBufferSize(std::uint32_t units1024)
{
    // A value of 512 is stored as 524288 bytes. It takes effect when a time shift is next
    // inserted, since nothing is rebuilt here.
    timeShiftBufferBytes_ = units1024 * 1024u;
}

std::uint32_t CAudioEngine::GetTimeShiftBufferSize() const
{
    return timeShiftBufferBytes_ / 1024u;
}

bool CAudioEngine::IsTimeShiftOn() const
{
    return timeShiftOn_;
}

void CAudioEngine::SetTimeShiftQuality(int index)
{
    timeShiftQuality_ = index;
}

int CAudioEngine::GetTimeShiftQuality() const
{
    return timeShiftQuality_;
}

bool CAudioEngine::GetRecordFromTimeShift() const
{
    return recordFromTimeShift_;
}

void CAudioEngine::SetBroadcastPort(std::uint32_t port)
{
    broadcastPort_ = port;
}

std::uint32_t CAudioEngine::GetBroadcastPort() const
{
    return broadcastPort_;
}

bool CAudioEngine::IsRecording() const
{
    return recording_;
}

std::string CAudioEngine::GetRecordingFileName() const
{
    return recordingFileName_;
}

void CAudioEngine::SetRecordingFileName(const std::string& fileName)
{
    recordingFileName_ = fileName;
}

void CAudioEngine::SetCurrentFormat(const CodecFormat* format)
{
    // The pointer itself is kept, so the format must outlive its use by the engine.
    currentFormat_ = format;
}

// ---- Volume, balance, mute ------------------------------------------------

HResult CAudioEngine::SetVolume(std::int32_t volume)
{
    volume_ = volume;
    return ApplyVolume();
}

HResult CAudioEngine::ApplyVolume()
{
    muted_ = false;
    return currentAudio_ ? currentAudio_->PutVolume(volume_) : S_OK;
}

HResult CAudioEngine::GetVolume(std::int32_t& volume)
{
    // With no control, `volume` is left untouched and the result is still S_OK, so callers should
    // set it beforehand.
    return currentAudio_ ? currentAudio_->GetVolume(volume) : S_OK;
}

HResult CAudioEngine::SetBalance(std::int32_t balance)
{
    return currentAudio_ ? currentAudio_->PutBalance(balance) : S_OK;
}

HResult CAudioEngine::GetBalance(std::int32_t& balance)
{
    return currentAudio_ ? currentAudio_->GetBalance(balance) : S_OK;
}

void CAudioEngine::SetMute(bool mute)
{
    muted_ = mute;
    // volume_ is not changed by muting, so unmuting brings back the last volume set.
    if (currentAudio_)
        currentAudio_->PutVolume(mute ? AudioControl::kSilent : volume_);
}

bool CAudioEngine::IsMuted() const
{
    return muted_;
}

// ---- Attributes -----------------------------------------------------------

void CAudioEngine::SetAttribute(const std::string& name, const std::string& value)
{
    for (auto& [n, v] : attributes_) {
        if (n == name) {
            v = value;
            return;
        }
    }
    // A new name goes to the front, while a known one above keeps its place and takes the new
    // value.
    attributes_.insert(attributes_.begin(), {name, value});
}

std::string CAudioEngine::GetAttribute(const std::string& name) const
{
    for (const auto& [n, v] : attributes_)
        if (n == name)
            return v;
    // A name that was never set looks the same as one set to an empty value.
    return {};
}

// ---- Graph events ---------------------------------------------------------

// Graph events are handled on the UI thread through the same guarded post
// as every other task, so a wake after the engine is gone does nothing.
BusEventQueue::Wake CAudioEngine::MakeWake()
{
    return [post = MakeUiPost()]() -> bool {
        return post([](CAudioEngine& engine) { engine.HandleGraphEvents(); });
    };
}

CAudioEngine::UiPost CAudioEngine::MakeUiPost()
{
    std::weak_ptr<NotifyLink> weak = notify_;
    return [weak](std::function<void(CAudioEngine&)> task) -> bool {
        auto link = weak.lock();
        if (!link)
            return false;
        std::lock_guard lock(link->mutex);
        if (!link->target || !link->engine)
            return false;
        link->target->post([weak, task = std::move(task)] {
            auto link = weak.lock();
            if (!link)
                return;
            CAudioEngine* engine = nullptr;
            {
                std::lock_guard lock(link->mutex);
                engine = link->engine;
            }
            if (engine)
                task(*engine);
        });
        return true;
    };
}

bool CAudioEngine::HasNotifyTarget() const
{
    std::lock_guard lock(notify_->mutex);
    return notify_->target != nullptr;
}

void CAudioEngine::SetNotifyWindow(UiDispatcher* target)
{
    {
        std::lock_guard lock(notify_->mutex);
        notify_->target = target;
    }
    // Messages that arrived while nobody listened get their drain now.
    mainEvents_.Rearm();
    playbackEvents_.Rearm();
    // One drain is posted at once, because messages already queued may bring no further wake of
    // their own.
    if (target)
        MakeWake()();
}

void CAudioEngine::HandleGraphEvents()
{
    DrainMainEvents();
    DrainRecordingEvents();
    DrainPlaybackEvents();
}

// Main graph messages only matter for diagnosis: an error (a capture device
// that went away) stops the streaming threads, and the pipeline is reset by
// the next Shutdown or rebuild.
void CAudioEngine::DrainMainEvents()
{
    std::optional<TimeShiftTrouble> timeShiftTrouble;
    while (const GstPtr<GstMessage> message = mainEvents_.Pop()) {
        if (!timeShiftTrouble)
            timeShiftTrouble = TimeShiftTroubleIn(message.get());
        if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
            GstPtr<GError> error;
            gst_message_parse_error(message.get(), OutError(error), nullptr);
            lastGraphError_ = error ? error->message : "error";
        }
    }
    // After the loop: turning time shift off rebuilds the graph, and with it
    // the queue being drained.
    if (timeShiftTrouble)
        TurnTimeShiftOffAfterFailure(*timeShiftTrouble);
}

void CAudioEngine::DrainPlaybackEvents()
{
    // Checked again on each turn, because stopping the playback inside the loop can detach the
    // queue.
    while (playbackEvents_.Attached()) {
        GstMessageType type = GST_MESSAGE_UNKNOWN;
        if (const GstPtr<GstMessage> message = playbackEvents_.Pop())
            type = GST_MESSAGE_TYPE(message.get());
        else
            break;
        // A file that cannot be read on (damaged, or cut where a recording
        // still grows) ends its playback as the end of the file does.
        const bool complete = type == GST_MESSAGE_EOS || (type == GST_MESSAGE_ERROR && playing_);
        if (complete) {
            // If the stop fails, the drain ends without announcing completion.
            if (Failed(StopPlaybackAtEnd()))
                break;
            OnPlaybackComplete();
        }
    }
}

void CAudioEngine::WatchPlaybackBus(GstElement* pipeline)
{
    // A null pipeline detaches the queue, which also ends a drain loop in progress.
    if (pipeline)
        playbackEvents_.Attach(pipeline, MakeWake());
    else
        playbackEvents_.Detach();
}

// Recording, broadcast, playback and formats: EngineRecording.cpp.

} // namespace korvo
