// The clock and the message queue: time as the program reads it, and the
// messages that reach it from the window system.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

class ClockService {
 public:
  virtual ~ClockService() = default;
  // Milliseconds since start-up (virtual on the simulated desktop).
  virtual uint32_t TickCount() = 0;
};

class QueueService {
 public:
  virtual ~QueueService() = default;
  // Removes the first waiting message (may yield the processor briefly when
  // there is none).
  virtual bool PeekMessage(Message* message) = 0;
  // Waits for one; false when it retrieved kMsgQuit.
  virtual bool GetMessage(Message* message) = 0;
  virtual void PostMessage(const Message& message) = 0;
  virtual void PostQuitMessage(int32_t exitCode) = 0;
  // Asks the program to close, as closing its window does (signals use it).
  virtual void RequestClose() = 0;
};

}  // namespace platform
