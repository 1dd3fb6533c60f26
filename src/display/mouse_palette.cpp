// Window events and the mouse state they leave, the cursor through the
// window, and the palette load.
#include "display/display_device.h"
#include "runtime/std_window.h"

// ---------------------------------------------------------------------------
// IEventSink

Status DisplayEventSink::OnEvent(const WindowEvent* event) {
  // Only idle events are forwarded, and only then does the target's result come back. Button and
  // move events just update state read through DisplayMouse, and every other path returns S_FALSE.
  DisplayDevice* d = object_;
  if (!event) return S_FALSE;
  switch (event->code) {
    case kEventIdle:
      if (d->eventTarget) return d->eventTarget->OnEvent(event);
      break;
    case kEventButtonDown:
      // The state is a level, not a count: two downs and one up read as 0.
      d->buttonState = 1;
      break;
    case kEventButtonUp:
      d->buttonState = 0;
      break;
    case kEventMouseMove:
      d->mousePosition = Point{event->x, event->y};
      break;
    default:
      break;
  }
  return S_FALSE;
}

// ---------------------------------------------------------------------------
// IMouse

int32_t DisplayMouse::IsButtonDown() { return object_->buttonState; }

Status DisplayMouse::GetPosition(Point* out) {
  if (out) *out = object_->mousePosition;
  return S_OK;
}

Status DisplayMouse::SetPosition(const Point* p) {
  DisplayDevice* d = object_;
  if (!p) return S_OK;
  // The stored position stays in display coordinates.
  d->mousePosition = *p;
  if (d->window && d->window->handle) {
    // The display's top-left corner is added to reach client coordinates. For example, p (10,5)
    // with the display at (20,30) becomes (30,35) before ClientToScreen.
    Point screen{p->x + d->displayRect.left, p->y + d->displayRect.top};
    platform::Os().Windows().ClientToScreen(d->window->handle, &screen);
    platform::Os().Input().SetCursorPos(screen.x, screen.y);
  }
  return S_OK;
}

Status DisplayMouse::ConfineCursor(const Rect* r) {
  DisplayDevice* d = object_;
  if (!d->window) return S_OK;
  // A null rectangle lifts the confinement.
  if (!r) {
    d->window->ClipCursorRect(nullptr);
    return S_OK;
  }
  const Rect& at = d->displayRect;
  // The rectangle is shifted by the display's top-left corner, the same way SetPosition shifts a
  // point.
  const Rect client{r->left + at.left, r->top + at.top, r->right + at.left, r->bottom + at.top};
  d->window->ClipCursorRect(&client);
  return S_OK;
}

Status DisplayMouse::ShowPointer(int32_t show) {
  DisplayDevice* d = object_;
  if (d->window) d->window->SetCursorVisible(show);
  return S_OK;
}

// ---------------------------------------------------------------------------
// IPalette

Status DisplayPalette::LoadPalette(IStream* stream) {
  Runtime* rt = object_->runtime;
  if (!rt || !stream) return E_FAIL;
  return rt->BuildPalette(stream);
}
