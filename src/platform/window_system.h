// Window classes, top-level windows and their procedures.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace platform {

class WindowService {
 public:
  virtual ~WindowService() = default;

  virtual ClassAtom RegisterWindowClass(const char* name, WindowProc proc, const Icon* icon) = 0;
  virtual bool UnregisterWindowClass(ClassAtom atom) = 0;
  // x, y, width, height are the outer rectangle; kDefaultPosition for x or y
  // lets the window layer choose. Sends kMsgSize once the window exists.
  virtual WindowHandle CreateWindow(uint32_t exStyle, ClassAtom atom, const char* title,
                                    uint32_t style, int32_t x, int32_t y, int32_t width,
                                    int32_t height) = 0;
  virtual bool DestroyWindow(WindowHandle window) = 0;  // sends kMsgDestroy
  virtual void SetWindowData(WindowHandle window, void* data) = 0;
  virtual void* GetWindowData(WindowHandle window) = 0;
  virtual bool ShowWindow(WindowHandle window, int32_t command) = 0;
  virtual bool IsWindowVisible(WindowHandle window) = 0;
  virtual uint32_t GetWindowStyle(WindowHandle window) = 0;
  virtual bool SetWindowStyle(WindowHandle window, uint32_t style) = 0;
  // Outer rectangle in screen coordinates.
  virtual bool SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t width,
                            int32_t height, uint32_t flags) = 0;
  virtual bool GetWindowRect(WindowHandle window, Rect* outer) = 0;
  // Expands a client rectangle by the frame of the given styles.
  virtual bool AdjustWindowRect(Rect* rect, uint32_t style, uint32_t exStyle) = 0;
  virtual bool GetClientRect(WindowHandle window, Rect* client) = 0;  // (0, 0, w, h)
  virtual bool ClientToScreen(WindowHandle window, Point* point) = 0;
  virtual bool SetWindowTitle(WindowHandle window, const char* title) = 0;
  virtual std::string GetWindowTitle(WindowHandle window) = 0;
  virtual bool ActivateWindow(WindowHandle window) = 0;
  // Default handling: kMsgClose destroys the window; the rest do nothing.
  virtual intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam) = 0;
  // Hands a message from the queue to its window's procedure (nothing for
  // window 0).
  virtual intptr_t DispatchMessage(const Message& message) = 0;
  virtual intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                               intptr_t lParam) = 0;
  // Screen size as the program sees it (follows the virtual display mode).
  virtual int32_t ScreenWidth() = 0;
  virtual int32_t ScreenHeight() = 0;
};

}  // namespace platform
