// Saving what was heard: a stretch of the time-shift buffer into a file.
#include "audio/AudioEngine.h"
#include "audio/BufferSave.h"
#include "audio/RecordingWriter.h"
#include "circbuf/CircBufFactory.h"
#include "wavwriter/PcmDestFactory.h"

#include <gst/gst.h>
#include <utility>

namespace korvo {

std::optional<TimeShiftSpan> CAudioEngine::GetTimeShiftSpan() const
{
    if (!timeShift_ || playing_)
        return std::nullopt;
    GstStructure* raw = nullptr;
    g_object_get(timeShift_.get(), circbuf::kPropStored, &raw, nullptr);
    const GstPtr<GstStructure> stored = Adopt(raw);
    if (!stored)
        return std::nullopt;
    TimeShiftSpan span;
    guint run = 0;
    guint64 first = 0, end = 0;
    gint rate = 0, bpf = 0;
    gst_structure_get_uint(stored.get(), "run", &run);
    gst_structure_get_uint64(stored.get(), "first", &first);
    // What can be read now: compressed audio becomes readable one record
    // after it arrived, and the last record never does once input stops.
    gst_structure_get_uint64(stored.get(), "readable-end", &end);
    gst_structure_get_int(stored.get(), "rate", &rate);
    gst_structure_get_int(stored.get(), "bytes-per-frame", &bpf);
    if (rate <= 0 || bpf <= 0 || end <= first)
        return std::nullopt;
    span.run = run;
    span.first = first;
    span.end = end;
    span.bytesPerSecond = rate * bpf;
    return span;
}

HResult CAudioEngine::StartBufferSave(BufferSaveOrder order)
{
    if (bufferSave_)
        return E_UNEXPECTED;
    if (!HasNotifyTarget())
        return E_UNEXPECTED;
    const std::optional<TimeShiftSpan> span = GetTimeShiftSpan();
    const StoredStretch& stretch = order.stretch;
    if (!span || stretch.run != span->run || stretch.from < span->first || stretch.to > span->end ||
        stretch.from > stretch.to || !IsUsableFileName(order.fileName))
        return E_INVALIDARG;

    const CodecFormat* format = order.format ? order.format : GetDefaultFormat();
    RecordingTarget target;
    target.kind = format ? format->kind : kFormatKindWav;
    if (format)
        target.config = format->config;
    target.fileName = order.fileName;
    target.attributes = order.attributes;
    auto writer = std::make_unique<CRecordingWriter>(std::move(target), pcmdest::kFactoryName);
    auto save = std::make_unique<CBufferSave>(timeShift_.get(), stretch, std::move(writer));

    // The save's thread hands its end to the UI thread, where the engine
    // joins it; an engine gone meanwhile is told nothing.
    // The save's thread hands its end to the UI thread, where the engine
    // joins it; an engine gone by then is told nothing.
    CBufferSave* running = save.get();
    const HResult hr =
        save->Start([post = MakeUiPost(), running](BufferSaveEnd end, const std::string& error) {
            const std::uint64_t saved = running->SavedBytes();
            post([end, saved, error](CAudioEngine& engine) { engine.EndBufferSave(end, saved, error); });
        });
    if (Failed(hr))
        return hr;
    bufferSave_ = std::move(save);
    bufferSaveEnded_ = std::move(order.ended);
    return S_OK;
}

void CAudioEngine::StopBufferSave()
{
    if (bufferSave_)
        bufferSave_->Stop();
}

BufferSaveProgress CAudioEngine::GetBufferSaveProgress() const
{
    BufferSaveProgress progress;
    if (!bufferSave_)
        return progress;
    progress.running = true;
    progress.following = bufferSave_->Following();
    progress.savedBytes = bufferSave_->SavedBytes();
    progress.totalBytes = bufferSave_->TotalBytes();
    progress.fileName = bufferSave_->FileName();
    return progress;
}

void CAudioEngine::EndBufferSave(BufferSaveEnd end, std::uint64_t savedBytes, const std::string& error)
{
    bufferSave_.reset(); // its thread has finished the file: this joins at once
    if (auto ended = std::exchange(bufferSaveEnded_, nullptr))
        ended(end, savedBytes, error);
}

} // namespace korvo
