// Button lists: labelled rectangles drawn raised or sunken, and a picker
// that follows one press of the mouse button to its release.
#include "frontend/buttons.h"

#include "base/game_utils.h"
#include "display/screen.h"
#include "frontend/text.h"
#include "input/input.h"

namespace {

constexpr uint8_t kFaceColour = 101;
constexpr uint8_t kDarkColour = 102;
constexpr uint8_t kLightColour = 97;
constexpr uint8_t kLabelColour = 64;

// Right and bottom edges count: one pixel beyond the drawn area still hits.
bool Contains(const Button* b, const Point& p) {
  return b->x <= p.x && p.x <= b->x + b->width && b->y <= p.y && p.y <= b->y + b->height;
}

Button* NthButton(ButtonList list, int32_t n) {
  if (!list || n < 0) return nullptr;
  Button* b = list->next;
  for (int32_t i = 0; b && i < n; ++i) b = b->next;
  return b;
}

void DrawListButton(const Button* b, int32_t pressed) {
  DrawButton(b->x, b->y, b->width, b->height, b->label, pressed);
}

Point PointerLess(int32_t dx, int32_t dy) {
  Point p;
  MousePosition(&p);
  p.x -= dx;
  p.y -= dy;
  return p;
}

}  // namespace

ButtonList NewButtonList() {
  auto* head = static_cast<Button*>(GameAlloc(sizeof(Button)));
  if (!head) return nullptr;
  *head = Button{0, 0, 0, 0, nullptr, nullptr};
  return head;
}

void AddButton(ButtonList list, const char* label, int32_t x, int32_t y, int32_t width,
               int32_t height) {
  if (!list) return;
  auto* b = static_cast<Button*>(GameAlloc(sizeof(Button)));
  if (!b) return;
  *b = Button{x, y, width, height, DuplicateText(label), nullptr};
  Button* last = list;
  while (last->next) last = last->next;
  last->next = b;
}

void DrawButtons(ButtonList list) {
  if (!list) return;
  for (Button* b = list->next; b; b = b->next) DrawListButton(b, 0);
}

void FreeButtonList(ButtonList list) {
  if (!list) return;
  Button* b = list->next;
  while (b) {
    Button* next = b->next;
    if (b->label) GameFree(b->label);
    GameFree(b);
    b = next;
  }
  GameFree(list);
}

void DrawButton(int32_t x, int32_t y, int32_t width, int32_t height, const char* label,
                int32_t pressed) {
  if (!gCanvas) return;
  Rect box{x, y, x + width, y + height};
  gCanvas->FillBox(&box, kFaceColour);
  if (!pressed) gCanvas->FrameBox(&box, kDarkColour);
  // A light top and left edge looks raised, a dark one sunken.
  uint8_t edge = pressed ? kDarkColour : kLightColour;
  gCanvas->DrawLine(x, y, x + width, y, edge);
  gCanvas->DrawLine(x, y, x, y + height, edge);

  const char* text = label ? label : "";
  int32_t ascent = TextAscent();
  int32_t shift = pressed ? 1 : 0;
  int32_t tx = x + (width - TextWidth(text)) / 2 + shift;
  int32_t ty = y + (height - ascent) / 2 + ascent + shift;
  PutText(text, tx + 1, ty + 1, kDarkColour, 0);
  PutText(text, tx, ty, kLabelColour, 0);
}

void ShowButtonDown(ButtonList list, int32_t n) {
  if (Button* b = NthButton(list, n)) DrawListButton(b, 1);
}

void ShowButtonUp(ButtonList list, int32_t n) {
  if (Button* b = NthButton(list, n)) DrawListButton(b, 0);
}

int32_t PickButton(ButtonList list, int32_t dx, int32_t dy) {
  if (!list || !MouseButtonDown()) return -1;

  Point p = PointerLess(dx, dy);
  Button* chosen = nullptr;
  int32_t chosenIndex = -1;
  int32_t index = 0;
  for (Button* b = list->next; b; b = b->next, ++index) {
    if (Contains(b, p)) {  // the last one in list order wins
      chosen = b;
      chosenIndex = index;
    }
  }
  if (!chosen) return -1;

  // Follow the press: the button looks pressed while the pointer is on it.
  // A closing program never sees the release, so it ends the press too.
  bool shownPressed = false;
  while (MouseButtonDown() && !QuitRequested) {
    PumpMessages();
    p = PointerLess(dx, dy);
    bool inside = Contains(chosen, p);
    if (inside != shownPressed) {
      DrawListButton(chosen, inside ? 1 : 0);
      ScreenPresent();
      shownPressed = inside;
    }
  }
  DrawListButton(chosen, 0);
  ScreenPresent();
  if (QuitRequested) return -1;
  return Contains(chosen, p) ? chosenIndex : -1;
}
