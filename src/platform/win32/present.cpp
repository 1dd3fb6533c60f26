// Pacing and presentation.
#include "platform/win32/backend.h"

namespace platform::win32 {

namespace {

uint64_t NowNanos(const LARGE_INTEGER& frequency) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const uint64_t ticks = static_cast<uint64_t>(now.QuadPart);
  const uint64_t f = static_cast<uint64_t>(frequency.QuadPart);
  return ticks / f * 1000000000u + ticks % f * 1000000000u / f;
}

}  // namespace

int32_t Win32Platform::WaitForVerticalBlank() {
  const uint64_t wait = pacer_.NextWait(NowNanos(frequency_));
  // The system's timer runs at a millisecond (timeBeginPeriod); the schedule
  // is absolute, so what a sleep overshoots is taken back the next frame.
  if (wait >= 1000000) Sleep(static_cast<DWORD>(wait / 1000000));
  ++framesWaited_;
  CheckFrameBound();
  return S_OK;
}

// --max-frames: that many blanks, or that many frames' worth of time for a
// run that waits on events and waits for no blank (the title screens).
void Win32Platform::CheckFrameBound() {
  if (options_.maxFrames < 0 || frameBoundReached_) return;
  const uint64_t boundMs = static_cast<uint64_t>(options_.maxFrames) * 1000 / FramePacer::kRate;
  if (static_cast<int64_t>(framesWaited_) >= options_.maxFrames || TickCount() >= boundMs) {
    frameBoundReached_ = true;
    RequestClose();
  }
}

void Win32Platform::Flush() {
  if (!pacer_.PresentDue()) {
    pacer_.Skipped();
    return;
  }
  pacer_.Presented();
  if (!hwnd_) return;
  HDC dc = GetDC(hwnd_);
  Render(dc);
  ReleaseDC(hwnd_, dc);
}

// An uncovered window is drawn again from the virtual screen at once, also
// while a dialog runs.
void Win32Platform::PaintNow() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  presenter_.Invalidate();
  Render(dc);
  EndPaint(hwnd_, &ps);
}

bool Win32Platform::Render(HDC dc) {
  WindowRecord* main = Main();
  if (!main || !main->visible || main->minimized || !hwnd_) return false;
  const Rect client = ClientSize();
  if (wholeDue_) presenter_.Invalidate();
  wholeDue_ = false;
  if (Stretched()) {
    presenter_.DrawStretched(dc, *screen_, StretchView(), client.Width(), client.Height());
  } else {
    const ScaleMap map = WindowMap();
    presenter_.Draw(dc, *screen_, main->rect, map.n, map.offsetX, map.offsetY, client.Width(),
                    client.Height());
  }
  GdiFlush();
  return true;
}

}  // namespace platform::win32
