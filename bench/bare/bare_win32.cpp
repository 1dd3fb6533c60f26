// The baseline of the Windows bench: a bare Win32 program that shows a
// window of the game's size and draws a whole 640 x 480 8-bit frame into it
// 60 times a second through GDI, as a game that does nothing else would.
// usage: bench_bare_win32.exe [SECONDS]
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <mmsystem.h>

#include <cstdlib>
#include <vector>

namespace {

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR line, int) {
  const double seconds = line && *line ? std::atof(line) : 0;
  timeBeginPeriod(1);
  WNDCLASSW c{};
  c.lpfnWndProc = Proc;
  c.hInstance = instance;
  c.lpszClassName = L"BareWin32";
  RegisterClassW(&c);
  RECT r{0, 0, 640, 480};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  AdjustWindowRect(&r, style, FALSE);
  HWND hwnd = CreateWindowW(L"BareWin32", L"Bare Win32", style | WS_VISIBLE, CW_USEDEFAULT,
                            CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                            instance, nullptr);
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  info.header = {sizeof info.header, 640, -480, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
  for (int i = 0; i < 256; ++i) info.colours[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
  std::vector<BYTE> frame(640 * 480);
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (long long n = 1;; ++n) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return 0;
      DispatchMessageW(&msg);
    }
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = BYTE(i + n);
    HDC dc = GetDC(hwnd);
    SetDIBitsToDevice(dc, 0, 0, 640, 480, 0, 0, 0, 480, frame.data(),
                      reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    ReleaseDC(hwnd, dc);
    // Frame n begins at n / 60 s.
    QueryPerformanceCounter(&now);
    const double elapsed = double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    if (seconds > 0 && elapsed >= seconds) return 0;
    const double wait = double(n) / 60.0 - elapsed;
    if (wait > 0) Sleep(DWORD(wait * 1000));
  }
}
