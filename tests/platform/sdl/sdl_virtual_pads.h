// SDL's virtual joysticks for the live tests: gamepads and plain sticks
// plugged in and out while the backend runs, and moved by hand.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

namespace platform::live {

class VirtualPads {
 public:
  ~VirtualPads() { CloseAll(); }
  // Before SDL stops: the handles die with it.
  void CloseAll() {
    for (SDL_Joystick* j : handles_) SDL_JoystickClose(j);
    handles_.clear();
  }

  // A gamepad SDL knows the layout of, or a plain stick with `axes` axes
  // and four buttons (a gamepad too when a mapping names it). Returns its
  // handle for moving it.
  SDL_Joystick* Plug(bool gamepad, const char* name = "pad", int axes = 2, bool mapped = false) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.name = name;
    if (gamepad) {
      desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
      desc.naxes = SDL_CONTROLLER_AXIS_MAX;
      desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
      desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
      desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    } else {
      desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
      desc.naxes = static_cast<Uint16>(axes);
      desc.nbuttons = 4;
      desc.vendor_id = 0x1234;
      desc.product_id = 0x5678;
    }
    int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    if (index < 0) return nullptr;
    EXPECT_EQ(SDL_IsGameController(index) == SDL_TRUE, gamepad || mapped) << name;
    SDL_Joystick* j = SDL_JoystickOpen(index);
    EXPECT_NE(j, nullptr) << SDL_GetError();
    if (j) handles_.push_back(j);
    return j;
  }
  static void Unplug(SDL_Joystick* j) {
    SDL_JoystickID id = SDL_JoystickInstanceID(j);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) {
        EXPECT_EQ(SDL_JoystickDetachVirtual(i), 0) << SDL_GetError();
        return;
      }
    }
    ADD_FAILURE() << "not plugged in";
  }
  static void Axis(SDL_Joystick* j, int axis, int16_t value) {
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(j, axis, value), 0) << SDL_GetError();
  }
  static void Button(SDL_Joystick* j, int button, bool down) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(j, button, down ? 1 : 0), 0) << SDL_GetError();
  }

 private:
  std::vector<SDL_Joystick*> handles_;
};

}  // namespace platform::live
