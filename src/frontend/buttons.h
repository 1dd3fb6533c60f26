// Button lists: the menu bar and the on-screen keyboard.
#pragma once

#include <cstdint>

struct Button {
  int32_t x, y, width, height;
  char* label;
  Button* next;
};
using ButtonList = Button*;  // head record; its next is the first button

ButtonList NewButtonList();
void AddButton(ButtonList list, const char* label, int32_t x, int32_t y, int32_t width,
               int32_t height);
void DrawButtons(ButtonList list);
void FreeButtonList(ButtonList list);
void DrawButton(int32_t x, int32_t y, int32_t width, int32_t height, const char* label,
                int32_t pressed);
void ShowButtonDown(ButtonList list, int32_t n);
void ShowButtonUp(ButtonList list, int32_t n);
int32_t PickButton(ButtonList list, int32_t dx, int32_t dy);
