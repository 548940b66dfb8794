// libpulse, opened when a sound is first played (see os/LazyLibrary.h).
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/proplist.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include "platform/os/LazyLibrary.h"

// Each entry gives a function's return type, name, parameter list and the argument list that
// forwards those parameters, so the two lists must name the same values in the same order; the
// types are copied from the pulse headers included above. The list is expanded twice below, once
// to build the table and once to emit one stub per entry, and each libpulse function
// PulseOutput.cpp calls appears in it. The state tests PA_CONTEXT_IS_GOOD and PA_STREAM_IS_GOOD
// are inline in the headers and need no entry.
#define PULSE_FUNCTIONS(F)                                                                                   \
  F(pa_threaded_mainloop*, pa_threaded_mainloop_new, (void), ())                                             \
  F(void, pa_threaded_mainloop_free, (pa_threaded_mainloop * m), (m))                                        \
  F(int, pa_threaded_mainloop_start, (pa_threaded_mainloop * m), (m))                                        \
  F(void, pa_threaded_mainloop_stop, (pa_threaded_mainloop * m), (m))                                        \
  F(void, pa_threaded_mainloop_lock, (pa_threaded_mainloop * m), (m))                                        \
  F(void, pa_threaded_mainloop_unlock, (pa_threaded_mainloop * m), (m))                                      \
  F(void, pa_threaded_mainloop_wait, (pa_threaded_mainloop * m), (m))                                        \
  F(void, pa_threaded_mainloop_signal, (pa_threaded_mainloop * m, int wait), (m, wait))                      \
  F(pa_mainloop_api*, pa_threaded_mainloop_get_api, (pa_threaded_mainloop * m), (m))                         \
  F(pa_context*, pa_context_new_with_proplist, (pa_mainloop_api * api, const char* name, const pa_proplist* p), \
    (api, name, p))                                                                                          \
  F(int, pa_context_connect, (pa_context * c, const char* server, pa_context_flags_t flags, const pa_spawn_api* api), \
    (c, server, flags, api))                                                                                 \
  F(void, pa_context_disconnect, (pa_context * c), (c))                                                      \
  F(int, pa_context_errno, (const pa_context* c), (c))                                                       \
  F(pa_context_state_t, pa_context_get_state, (const pa_context* c), (c))                                    \
  F(void, pa_context_set_state_callback, (pa_context * c, pa_context_notify_cb_t cb, void* data), (c, cb, data)) \
  F(void, pa_context_unref, (pa_context * c), (c))                                                           \
  F(pa_operation_state_t, pa_operation_get_state, (const pa_operation* o), (o))                              \
  F(void, pa_operation_unref, (pa_operation * o), (o))                                                       \
  F(pa_proplist*, pa_proplist_new, (void), ())                                                               \
  F(void, pa_proplist_free, (pa_proplist * p), (p))                                                          \
  F(int, pa_proplist_sets, (pa_proplist * p, const char* key, const char* value), (p, key, value))           \
  F(int, pa_sample_spec_valid, (const pa_sample_spec* spec), (spec))                                         \
  F(size_t, pa_usec_to_bytes, (pa_usec_t t, const pa_sample_spec* spec), (t, spec))                          \
  F(const char*, pa_strerror, (int error), (error))                                                          \
  F(pa_stream*, pa_stream_new_with_proplist,                                                                 \
    (pa_context * c, const char* name, const pa_sample_spec* ss, const pa_channel_map* map, pa_proplist* p),  \
    (c, name, ss, map, p))                                                                                   \
  F(int, pa_stream_connect_playback,                                                                         \
    (pa_stream * s, const char* dev, const pa_buffer_attr* attr, pa_stream_flags_t flags,                    \
     const pa_cvolume* volume, pa_stream* sync),                                                             \
    (s, dev, attr, flags, volume, sync))                                                                     \
  F(pa_operation*, pa_stream_drain, (pa_stream * s, pa_stream_success_cb_t cb, void* data), (s, cb, data))   \
  F(pa_operation*, pa_stream_flush, (pa_stream * s, pa_stream_success_cb_t cb, void* data), (s, cb, data))   \
  F(int, pa_stream_get_latency, (pa_stream * s, pa_usec_t * usec, int* negative), (s, usec, negative))       \
  F(pa_stream_state_t, pa_stream_get_state, (const pa_stream* s), (s))                                       \
  F(void, pa_stream_set_latency_update_callback, (pa_stream * s, pa_stream_notify_cb_t cb, void* data),      \
    (s, cb, data))                                                                                           \
  F(void, pa_stream_set_state_callback, (pa_stream * s, pa_stream_notify_cb_t cb, void* data), (s, cb, data)) \
  F(void, pa_stream_set_write_callback, (pa_stream * s, pa_stream_request_cb_t cb, void* data), (s, cb, data)) \
  F(void, pa_stream_unref, (pa_stream * s), (s))                                                             \
  F(size_t, pa_stream_writable_size, (const pa_stream* s), (s))                                              \
  F(int, pa_stream_write,                                                                                    \
    (pa_stream * s, const void* data, size_t bytes, pa_free_cb_t free_cb, int64_t offset, pa_seek_mode_t seek), \
    (s, data, bytes, free_cb, offset, seek))

TAMIRO_LAZY_TABLE(Pulse, TAMIRO_SONAME_PULSE, PULSE_FUNCTIONS)

#define PULSE_STUB(result, name, params, args) TAMIRO_LAZY_STUB(Pulse, result, name, params, args)
PULSE_FUNCTIONS(PULSE_STUB)
