// IApplication: the message pump over the platform's queue, with the quit
// and active facts kept in the Runtime's flags.
#include "runtime/runtime_pairs.h"
#include "runtime/std_window.h"

Status RuntimeApplication::ProcessMessage(uint32_t flags) {
  Runtime* r = object_;
  if (r->flags & kRuntimeQuit) return E_FAIL;

  const platform::Platform& os = platform::Os();
  platform::Message message;
  bool handle = true;
  if (!(r->flags & kRuntimeActive) || (flags & kProcessWait)) {
    // In the background the pump sleeps in the queue.
    if (!os.Queue().GetMessage(&message)) r->flags |= kRuntimeQuit;
  } else if (os.Queue().PeekMessage(&message)) {
    if (message.message == platform::kMsgQuit) r->flags |= kRuntimeQuit;
  } else {
    handle = false;
  }
  // Key presses need no translation here: the keyboard is read as a snapshot.
  if (handle) os.Windows().DispatchMessage(message);

  if (r->flags & kRuntimeQuit) return E_FAIL;
  return (r->flags & kRuntimeActive) ? S_OK : S_FALSE;
}

Status RuntimeApplication::Run() {
  Runtime* r = object_;
  while (!(r->flags & kRuntimeQuit)) {
    ProcessMessage(0);
    if ((r->flags & kRuntimeActive) && r->activeWindow) {
      WindowEvent idle;
      idle.code = kEventIdle;
      r->activeWindow->DispatchEvent(idle);
    }
  }
  return S_OK;
}

Status RuntimeApplication::Quit() {
  object_->flags |= kRuntimeQuit;
  return S_OK;
}

Status RuntimeApplication::Reserved6(uint32_t) { return E_NOTIMPL; }
Status RuntimeApplication::Reserved7(uint32_t) { return E_NOTIMPL; }
