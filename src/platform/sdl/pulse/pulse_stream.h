// Sound straight to the desktop's sound server over its own protocol rather
// than through SDL: the stream keeps a cushion of several buffers queued, so
// a busy machine does not starve it, and a voice that starts or stops is
// mixed again over the part not yet played, so a shot is still heard at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sdl/pulse/mix_queue.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace platform::sdl {

class PulseStream {
 public:
  // `queue` is mixed on the stream's own thread, only under Lock.
  explicit PulseStream(MixQueue* queue);
  ~PulseStream();
  PulseStream(const PulseStream&) = delete;
  PulseStream& operator=(const PulseStream&) = delete;

  // Connects to the server and starts the stream: `chunk` samples are asked
  // for at a time and eight chunks are kept queued. Waits at most a second;
  // false with a reason when there is no server.
  bool Connect(uint32_t chunk, std::string* error);
  void Disconnect();
  // The server went away (or never answered): Disconnect, then Connect again.
  bool Failed() const { return failed_.load(std::memory_order_relaxed); }

  // Nothing is mixed between these; harmless once disconnected.
  void Lock();
  void Unlock();

  // Under Lock: `voice` started, stopped or jumped.
  void Changed(Voice* voice);

 private:
  static void OnContextState(pa_context* context, void* self);
  static void OnStreamState(pa_stream* stream, void* self);
  static void OnWrite(pa_stream* stream, size_t bytes, void* self);
  bool WaitReady(std::string* error);

  MixQueue* queue_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::atomic<bool> failed_{false};
  bool raised_ = false;  // the stream's thread at SDL's audio priority
  std::unique_ptr<uint8_t[]> scratch_ = std::make_unique<uint8_t[]>(MixQueue::kHistory);
};

}  // namespace platform::sdl
