#include "platform/web/page_input.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/input/gamepad_reading.h"
#include "platform/web/key_map.h"
#include "platform/web/page_settings.h"
#include "platform/web/web_platform.h"

namespace platform::web::page_input {

namespace {

constexpr const char* kCanvas = "#canvas";
WebPlatform* gTarget = nullptr;
int32_t gRemainderX = 0, gRemainderY = 0;

bool BrowserKey(const EmscriptenKeyboardEvent* e, uint8_t vk) {
  // Reload, developer tools and the browser's own full screen stay the browser's.
  if (vk == 116 || vk == 122 || vk == 123) return true;
  // So do the browser's own shortcuts (reload, close the tab, ...).
  return (e->ctrlKey || e->metaKey) && vk >= 'A' && vk <= 'Z';
}

void ToggleFullscreen() {
  EmscriptenFullscreenChangeEvent state;
  if (emscripten_get_fullscreen_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && state.isFullscreen) {
    emscripten_exit_fullscreen();
  } else {
    // The page (not the bare canvas) goes full screen so that its CSS keeps
    // the frame at an integer scale on black.
    emscripten_request_fullscreen("#stage", 1);
  }
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  if (!gTarget || EM_ASM_INT({ return Module.ztDialogOpen ? 1 : 0; })) return 0;
  uint8_t vk = VirtualKeyFromCode(e->code);
  if (vk == 0) return 0;
  bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  if (down && vk == 13 && e->altKey && !e->repeat) ToggleFullscreen();
  gTarget->PageKey(vk, down);
  return BrowserKey(e, vk) ? 0 : 1;
}

// CSS pixels over the canvas to frame pixels.
void FramePoint(const EmscriptenMouseEvent* e, int32_t* x, int32_t* y) {
  double w = 640, h = 480;
  emscripten_get_element_css_size(kCanvas, &w, &h);
  *x = static_cast<int32_t>(std::floor(e->targetX * 640.0 / (w > 0 ? w : 640)));
  *y = static_cast<int32_t>(std::floor(e->targetY * 480.0 / (h > 0 ? h : 480)));
}

// Pointer-lock motion in CSS pixels to frame pixels, keeping the remainder.
int32_t Scaled(long delta, int32_t* remainder) {
  double w = 640, h = 480;
  emscripten_get_element_css_size(kCanvas, &w, &h);
  int32_t scale = static_cast<int32_t>(std::max(1.0, std::floor(w / 640.0)));
  int32_t total = static_cast<int32_t>(delta) + *remainder;
  int32_t whole = total / scale;
  *remainder = total - whole * scale;
  return whole;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
  if (!gTarget) return 0;
  EmscriptenPointerlockChangeEvent lock;
  bool locked = emscripten_get_pointerlock_status(&lock) == EMSCRIPTEN_RESULT_SUCCESS &&
                lock.isActive;
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    if (locked) {
      gTarget->PageMouseBy(Scaled(e->movementX, &gRemainderX), Scaled(e->movementY, &gRemainderY));
    } else {
      int32_t x, y;
      FramePoint(e, &x, &y);
      gTarget->PageMouseAt(x, y);
    }
    return 1;
  }
  if (!locked && type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    int32_t x, y;
    FramePoint(e, &x, &y);
    gTarget->PageMouseAt(x, y);
    // The browser gave the lock up (Escape, another window): a click on the
    // canvas takes it back while the game still confines the cursor.
    if (gTarget->Confined()) emscripten_request_pointerlock(kCanvas, 0);
  }
  gTarget->PageMouseButton(VirtualKeyFromMouseButton(e->button),
                           type == EMSCRIPTEN_EVENT_MOUSEDOWN);
  return 1;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (gTarget) gTarget->PageVisible(!e->hidden);
  return 0;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
  // Keys released while the page had no focus never reach it.
  if (gTarget) gTarget->PageLostKeys();
  return 0;
}

}  // namespace

void Install(WebPlatform* target) {
  gTarget = target;
  const char* doc = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  emscripten_set_keydown_callback(doc, nullptr, 1, OnKey);
  emscripten_set_keyup_callback(doc, nullptr, 1, OnKey);
  emscripten_set_mousemove_callback(kCanvas, nullptr, 1, OnMouse);
  emscripten_set_mousedown_callback(kCanvas, nullptr, 1, OnMouse);
  // Releases count wherever they happen, so a button let go beside the
  // canvas does not stick.
  emscripten_set_mouseup_callback(doc, nullptr, 1, OnMouse);
  emscripten_set_visibilitychange_callback(nullptr, 1, OnVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 1, OnBlur);
  EM_ASM({
    var canvas = document.getElementById("canvas");
    if (canvas) canvas.addEventListener("contextmenu", function(e) { e.preventDefault(); });
  });
}

void Uninstall() {
  if (!gTarget) return;
  gTarget = nullptr;
  emscripten_html5_remove_all_event_listeners();
  LockPointer(false);
  ShowPointer(true);
}

void ShowPointer(bool show) {
  EM_ASM({
    var canvas = document.getElementById("canvas");
    if (canvas) canvas.style.cursor = $0 ? "default" : "none";
  }, show);
}

void LockPointer(bool lock) {
  gRemainderX = gRemainderY = 0;
  if (lock)
    emscripten_request_pointerlock(kCanvas, 1);
  else
    emscripten_exit_pointerlock();
}

bool ReadGamepad(Gamepad* pad) {
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return false;
  int count = emscripten_get_num_gamepads();
  for (int i = 0; i < count; ++i) {
    EmscriptenGamepadEvent g;
    if (emscripten_get_gamepad_status(i, &g) != EMSCRIPTEN_RESULT_SUCCESS || !g.connected)
      continue;
    auto axis = [&](int a) {
      double v = a < g.numAxes ? std::clamp(g.axis[a], -1.0, 1.0) : 0.0;
      return static_cast<int16_t>(std::lround(v * 32767.0));
    };
    auto held = [&](int b) { return b < g.numButtons && g.digitalButton[b]; };
    PadState state;
    state.leftX = axis(0);
    state.leftY = axis(1);
    uint32_t start = 0;
    if (std::strcmp(g.mapping, "standard") == 0) {
      // Face buttons and shoulders fire, the triggers by how far they are
      // pulled, the D-pad steers, Start pauses.
      for (int b = 0; b < 6; ++b)
        if (held(b)) state.fireButtons |= 1u << b;
      auto pull = [&](int b) {
        double v = b < g.numButtons ? std::clamp(g.analogButton[b], 0.0, 1.0) : 0.0;
        return static_cast<int16_t>(std::lround(v * 32767.0));
      };
      state.leftTrigger = pull(6);
      state.rightTrigger = pull(7);
      state.dpadLeft = held(14);
      state.dpadRight = held(15);
      if (held(9)) start = kStartButton;
    } else {
      // Without the browser's layout every button fires.
      for (int b = 0; b < g.numButtons && b < 29; ++b)
        if (held(b)) state.fireButtons |= 1u << b;
    }
    JoystickPosition p = PadPosition(state, Settings().gamepadDeadzone);
    pad->x = p.x;
    pad->buttons = p.buttons | start;
    return true;
  }
  return false;
}

}  // namespace platform::web::page_input
