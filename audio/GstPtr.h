#pragma once

#include <memory>

// Owning pointers for GStreamer and GLib references. A GstPtr<T> holds one
// reference and gives it back with T's own release function when it goes
// out of scope, is reset or is reassigned; release() hands the reference on
// to a call that takes it (gst_pad_push, gst_bin_add on a floating element).
// The header names GStreamer types by forward declaration only, so engine
// headers can hold these pointers without bringing in GStreamer.
//
// How a reference is taken depends on where it comes from:
//   Adopt(p)  one the caller owns already: what a _get_, _new (not
//             floating), _iterate_ or _pop call returns.
//   Ref(p)    a new reference to an object someone else owns (a GstObject).
//   Sink(p)   an element or pad fresh from its factory (floating): the
//             pointer owns it from here on, also once a bin holds its own.

typedef struct _GstObject GstObject;
typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;
typedef struct _GstBus GstBus;
typedef struct _GstPlugin GstPlugin;
typedef struct _GstDeviceMonitor GstDeviceMonitor;
typedef struct _GstCaps GstCaps;
typedef struct _GstMessage GstMessage;
typedef struct _GstSample GstSample;
typedef struct _GstTagList GstTagList;
typedef struct _GstStructure GstStructure;
typedef struct _GstIterator GstIterator;
typedef struct _GError GError;
typedef char gchar;

namespace korvo {

template <typename T> struct Unref; // gives a T reference back; one specialisation per type

#define KORVO_DECLARE_UNREF(Type)                                                                            \
    template <> struct Unref<Type> {                                                                         \
        void operator()(Type* p) const;                                                                      \
    }

KORVO_DECLARE_UNREF(GstObject);
KORVO_DECLARE_UNREF(GstElement);
KORVO_DECLARE_UNREF(GstPad);
KORVO_DECLARE_UNREF(GstBus);
KORVO_DECLARE_UNREF(GstPlugin);
KORVO_DECLARE_UNREF(GstDeviceMonitor);
KORVO_DECLARE_UNREF(GstCaps);
KORVO_DECLARE_UNREF(GstMessage);
KORVO_DECLARE_UNREF(GstSample);
KORVO_DECLARE_UNREF(GstTagList);
KORVO_DECLARE_UNREF(GstStructure);
KORVO_DECLARE_UNREF(GstIterator);
KORVO_DECLARE_UNREF(GError);
KORVO_DECLARE_UNREF(gchar);

#undef KORVO_DECLARE_UNREF

template <typename T> using GstPtr = std::unique_ptr<T, Unref<T>>;

// gst_object_ref and gst_object_ref_sink, kept out of this header.
void* RefGstObject(void* object);
void* SinkGstObject(void* object);

template <typename T> GstPtr<T> Adopt(T* p)
{
    return GstPtr<T>(p);
}

template <typename T> GstPtr<T> Ref(T* p)
{
    return GstPtr<T>(static_cast<T*>(RefGstObject(p)));
}

template <typename T> GstPtr<T> Sink(T* p)
{
    return GstPtr<T>(static_cast<T*>(SinkGstObject(p)));
}

// Where a GError lands: `GstPtr<GError> error; call(..., OutError(error));`
// fills `error` when the call has reported one.
class OutError {
public:
    explicit OutError(GstPtr<GError>& owner) : owner_(owner) {}
    ~OutError() { owner_.reset(error_); }
    OutError(const OutError&) = delete;
    OutError& operator=(const OutError&) = delete;
    operator GError**() { return &error_; }

private:
    GstPtr<GError>& owner_;
    GError* error_ = nullptr;
};

} // namespace korvo
