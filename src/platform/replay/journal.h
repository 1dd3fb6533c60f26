// The recorder and the player: one journal in front of the backend's
// services that answer the program's reads (the clock, the message queue,
// the input devices, the store, dialogs and message boxes). Recording, it
// passes each read on and writes down what it gave; playing, it answers
// from the recording. The other services (windows, screen, sound) are the
// backend's own, so that either backend shows the run.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/replay/replay_file.h"

namespace platform::replay {

class Journal final : public Backend,
                      ClockService,
                      QueueService,
                      InputService,
                      StoreService,
                      DialogService {
 public:
  // Recording into `out` (owned), or playing `recording` (path for messages).
  Journal(std::unique_ptr<Backend> inner, FILE* out);
  Journal(std::unique_ptr<Backend> inner, Recording recording, std::string path);
  ~Journal() override;

  bool FinishOutputs(std::string* error) override { return inner_->FinishOutputs(error); }
  // The vertical blanks waited since the journal started: the frame every
  // read is stamped with.
  int64_t Frame() const;
  void Check(int64_t playFrame, std::initializer_list<int32_t> state);

 private:
  // --- The reads.
  uint32_t TickCount() override;
  bool PeekMessage(Message* message) override;
  bool GetMessage(Message* message) override;
  void GetKeyboardState(uint8_t state[256]) override;
  bool AsyncKeyDown(int32_t virtualKey) override;
  bool JoystickGetCaps(JoystickCaps* caps) override;
  bool JoystickGetPosition(JoystickPosition* position) override;
  int32_t StoreRead(const std::string& keyPath, const std::string& valueName,
                    std::vector<uint8_t>* data) override;
  int32_t RunModalDialog(const DialogTemplate& dialog, WindowHandle owner, DialogProc proc,
                         void* context) override;
  int32_t MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                     uint32_t type) override;

  // --- What a replay keeps from the player's desktop: its store is never
  // written and its pointer is left where it is and free.
  int32_t StoreWrite(const std::string& keyPath, const std::string& valueName,
                     const uint8_t* data, size_t size) override;
  int32_t StoreUpdate(const std::string& keyPath, const std::string& valueName,
                      const StoreMerge& merge) override;
  std::string StoreFailure() const override { return in_.Store().StoreFailure(); }
  bool ClipCursor(const Rect* screenRect) override;
  bool SetCursorPos(int32_t x, int32_t y) override;

  // --- Passed on as they are.
  void PostMessage(const Message& message) override { in_.Queue().PostMessage(message); }
  void PostQuitMessage(int32_t exitCode) override { in_.Queue().PostQuitMessage(exitCode); }
  void RequestClose() override { in_.Queue().RequestClose(); }
  int32_t ShowCursor(bool show) override { return in_.Input().ShowCursor(show); }
  bool GetCursorPos(Point* screenPoint) override { return in_.Input().GetCursorPos(screenPoint); }
  DialogHandle CreateModelessDialog(const DialogTemplate& dialog, DialogHandle owner) override {
    return in_.Dialogs().CreateModelessDialog(dialog, owner);
  }
  void DestroyDialog(DialogHandle dialog) override { in_.Dialogs().DestroyDialog(dialog); }

  explicit Journal(std::unique_ptr<Backend> inner);

  struct DialogHook {
    Journal* self;
    DialogProc proc;
    void* context;
  };
  // What a backend's own loop (a modal dialog's, a message box's) hands a
  // window procedure while the program waits in it is input it never read.
  static intptr_t WatchWindowProc(WindowProc proc, WindowHandle window, uint32_t message,
                                  uintptr_t wParam, intptr_t lParam);
  static void DialogShim(DialogHandle dialog, uint32_t message, int32_t id, void* context);

  bool recording() const { return out_ != nullptr; }
  // Recording: one line for read number reads_.
  void Write(Line line);
  // Playing: counts one read and returns its line, or null when the
  // recording has none for it (the read gave what it gave last time).
  // `required`: the recording must have a line for this read.
  const Line* NextRead(std::initializer_list<Kind> kinds, bool required = false);
  void Diverge(const std::string& why);
  void StopDriving();  // the recording no longer drives the run
  void AlignClock(uint32_t ms);
  // One message from the backend with the devices' input dropped; a close
  // request stops the replay and is passed on.
  bool InnerPeek(Message* message);
  Message Rebuild(const Line& line);
  void RecordMessage(const Message& message);
  Point FrameOrigin(WindowHandle window);
  int32_t PlayModal(DialogHandle dialog, bool box, int32_t fallback);
  void ApplyCommand(DialogHandle dialog, const Line& line);
  int64_t ControlState(DialogHandle dialog, int32_t id);

  std::unique_ptr<Backend> inner_;
  const Platform& in_;  // the backend's services
  FILE* out_ = nullptr;
  off_t written_ = 0;  // recording: the bytes of whole lines in the file
  Recording recording_;
  std::string path_;
  size_t next_ = 0;
  bool driving_ = true;   // playing: the recording still answers the reads

  int64_t blanksAtStart_ = 0;
  int64_t reads_ = 0;
  uint32_t clock_ = 0;
  bool clockKnown_ = false;
  uint8_t keys_[256] = {};
  // What a joystick read gave last: its presence and numbers.
  struct Reading {
    bool known = false, present = false;
    int64_t a = 0, b = 0, c = 0;
  };
  bool Journaled(Kind kind, Reading* last, const Reading& now);
  Reading joyCaps_, joy_;

  std::deque<Message> held_;  // backend messages that came while the clock was aligned
  bool outside_ = false;        // the backend's own loop is running, not the program
  DialogHandle delivering_ = 0;  // playing: the dialog a recorded command goes to
};

// The journal in front of the backend, or null.
Journal* Current();
void SetCurrent(Journal* journal);

}  // namespace platform::replay
