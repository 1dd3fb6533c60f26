#include "platform/sdl/pulse/pulse_stream.h"

#include <SDL.h>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform::sdl {

namespace {

constexpr uint32_t kRate = 22050;
// How far ahead of the sound now playing a remix starts: what the server
// may already be handing to the hardware.
constexpr pa_usec_t kRemixMarginUs = 2000;
constexpr auto kConnectLimit = std::chrono::seconds(1);
constexpr uint32_t kQueuedChunks = 8;

bool Gone(pa_context_state_t s) {
  return s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED;
}
bool Gone(pa_stream_state_t s) {
  return s == PA_STREAM_FAILED || s == PA_STREAM_TERMINATED;
}

}  // namespace

PulseStream::PulseStream(MixQueue* queue) : queue_(queue) {}

PulseStream::~PulseStream() {
  Disconnect();
  if (loop_) {
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
  }
}

void PulseStream::Lock() {
  if (loop_) pa_threaded_mainloop_lock(loop_);
}

void PulseStream::Unlock() {
  if (loop_) pa_threaded_mainloop_unlock(loop_);
}

bool PulseStream::Connect(uint32_t chunk, std::string* error) {
  Disconnect();
  if (!loop_) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_ || pa_threaded_mainloop_start(loop_) < 0) {
      *error = "the sound client could not start its thread";
      if (loop_) pa_threaded_mainloop_free(loop_);
      loop_ = nullptr;
      return false;
    }
  }
  Lock();
  failed_ = false;
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Zentrova");
  bool ok = context_ != nullptr;
  if (ok) {
    pa_context_set_state_callback(context_, &PulseStream::OnContextState, this);
    // Never start a server of our own: no server means SDL's sound instead.
    ok = pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
  }
  if (ok) ok = WaitReady(error);
  if (ok) {
    const pa_sample_spec format{PA_SAMPLE_U8, kRate, 1};
    stream_ = pa_stream_new(context_, "Zentrova", &format, nullptr);
    ok = stream_ != nullptr;
  }
  if (ok) {
    pa_stream_set_state_callback(stream_, &PulseStream::OnStreamState, this);
    pa_stream_set_write_callback(stream_, &PulseStream::OnWrite, this);
    // Eight chunks queued (93 ms by default), topped up half a chunk at a
    // time as the server plays them: the cushion stays near full instead of
    // running dry before each refill, and outlasts the stalls of a busy or
    // shared machine. What is queued costs no latency: see Changed.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = chunk * kQueuedChunks;
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = chunk / 2;
    attr.fragsize = static_cast<uint32_t>(-1);
    auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_EARLY_REQUESTS | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    ok = pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) >= 0;
  }
  if (ok) ok = WaitReady(error);
  if (!ok && error->empty()) {
    *error = context_ ? pa_strerror(pa_context_errno(context_)) : "out of memory";
  }
  Unlock();
  if (!ok) Disconnect();
  return ok;
}

// Under the lock. The server answers within milliseconds; one that does not
// answer within a second is taken as gone rather than hanging the game.
bool PulseStream::WaitReady(std::string* error) {
  auto deadline = std::chrono::steady_clock::now() + kConnectLimit;
  for (;;) {
    pa_context_state_t c = pa_context_get_state(context_);
    if (Gone(c)) return false;
    if (stream_ == nullptr ? c == PA_CONTEXT_READY
                           : pa_stream_get_state(stream_) == PA_STREAM_READY) {
      return true;
    }
    if (stream_ && Gone(pa_stream_get_state(stream_))) return false;
    if (std::chrono::steady_clock::now() > deadline) {
      *error = "the sound server did not answer";
      return false;
    }
    Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Lock();
  }
}

void PulseStream::Disconnect() {
  if (!loop_) return;
  Lock();
  if (stream_) {
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (context_) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  Unlock();
}

void PulseStream::OnContextState(pa_context* context, void* self) {
  if (Gone(pa_context_get_state(context))) static_cast<PulseStream*>(self)->failed_ = true;
}

void PulseStream::OnStreamState(pa_stream* stream, void* self) {
  if (Gone(pa_stream_get_state(stream))) static_cast<PulseStream*>(self)->failed_ = true;
}

void PulseStream::OnWrite(pa_stream* stream, size_t bytes, void* user) {
  auto* self = static_cast<PulseStream*>(user);
  // The same standing SDL gives its own mixing thread, so that a busy
  // process beside the game does not starve it.
  if (!self->raised_) {
    self->raised_ = true;
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
  }
  while (bytes > 0) {
    size_t n = std::min(bytes, MixQueue::kHistory);
    self->queue_->Mix(self->scratch_.get(), n);
    if (pa_stream_write(stream, self->scratch_.get(), n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    bytes -= n;
  }
}

void PulseStream::Changed(Voice* voice) {
  if (!stream_ || failed_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  pa_usec_t queued = 0;
  int negative = 0;
  // No timing yet, or the stream ran dry: the voice starts with the next mix.
  if (pa_stream_get_latency(stream_, &queued, &negative) < 0 || negative ||
      queued <= kRemixMarginUs) {
    return;
  }
  size_t back = static_cast<size_t>((queued - kRemixMarginUs) * kRate / 1000000);
  size_t n = queue_->Remix(voice, back, scratch_.get());
  if (n == 0) return;
  pa_stream_write(stream_, scratch_.get(), n, nullptr, -static_cast<int64_t>(n), PA_SEEK_RELATIVE);
}

}  // namespace platform::sdl
