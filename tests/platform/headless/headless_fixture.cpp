/*
 * Implements the headless fixture's helpers. A recording window procedure appends each message it
 * receives to one process-wide log, then hands the message to the default procedure. The fixture
 * builds framed windows of that recording class, filters the log by message kind and pumps the
 * queue. The log is shared by all windows and is cleared in Restart.
 */
#include "platform/headless/headless_fixture.h"

namespace testing_headless {

std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

intptr_t RecordingProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) {
  Log().push_back(Received{window, message, wParam, lParam});
  return platform::Os().Windows().DefWindowProc(window, message, wParam, lParam);
}

platform::WindowHandle HeadlessTest::FramedWindow(int32_t x, int32_t y, int32_t w, int32_t h,
                                                  bool visible) {
  // The rectangle starts as the wanted client area; AdjustWindowRect grows it by the frame, so the
  // created window's client area is w by h at (x, y).
  Rect r{x, y, x + w, y + h};
  Os().Windows().AdjustWindowRect(&r, kFramed, 0);
  uint32_t style = kFramed;
  if (visible) style |= platform::kStyleVisible;
  return Os().Windows().CreateWindow(0, atom_, "test", style,
                           r.left, r.top, r.Width(), r.Height());
}

std::vector<Received> HeadlessTest::Seen(uint32_t message) const {
  std::vector<Received> out;
  for (const auto& r : Log())
    if (r.message == message) out.push_back(r);
  return out;
}

void HeadlessTest::DrainQueue() {
  platform::Message m;
  while (Os().Queue().PeekMessage(&m)) Os().Windows().DispatchMessage(m);
}

}  // namespace testing_headless
