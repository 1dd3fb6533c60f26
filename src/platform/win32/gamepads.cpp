/*
 * Reads a single game controller for the joystick calls. It tries XInput first, taking the first
 * user that answers, and falls back to the classic winmm joystick 1. Update caches one reading per
 * millisecond tick, and Position turns that cache into a JoystickPosition, so Update must run
 * before Position. present_ means some device answered, and pad_ means the reading came from
 * XInput.
 */
#include "platform/win32/gamepads.h"

// clang-format off
#include "platform/win32/win32.h"
#include <mmsystem.h>
#include <xinput.h>
// clang-format on

#include <algorithm>
#include <iterator>

#include "platform/input/gamepad_reading.h"

namespace platform::win32 {

namespace {
using GetStateFn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
// A joystick that is not there is asked for again only this often: the
// classic API is slow to say no.
constexpr uint32_t kJoystickRetryMs = 1000;
}  // namespace

// The DLLs are tried in order, and the first one that exports XInputGetState is kept. One that
// loads without the function is freed again; with none, only the classic joystick is read.
Gamepads::Gamepads() {
  // Whichever XInput the system has; none is no error.
  for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"}) {
    if (HMODULE m = LoadLibraryW(name)) {
      xinput_ = m;
      getState_ = reinterpret_cast<void*>(GetProcAddress(m, "XInputGetState"));
      if (getState_) break;
      FreeLibrary(m);
      xinput_ = nullptr;
    }
  }
}

Gamepads::~Gamepads() {
  if (xinput_) FreeLibrary(static_cast<HMODULE>(xinput_));
}

void Gamepads::Update(uint32_t nowMs) {
  // read_ forces the first call through even if nowMs equals the initial lastMs_.
  if (read_ && nowMs == lastMs_) return;
  read_ = true;
  lastMs_ = nowMs;
  if (getState_) {
    auto getState = reinterpret_cast<GetStateFn>(getState_);
    for (DWORD user = 0; user < XUSER_MAX_COUNT; ++user) {
      XINPUT_STATE state{};
      if (getState(user, &state) != ERROR_SUCCESS) continue;
      const XINPUT_GAMEPAD& g = state.Gamepad;
      present_ = pad_ = true;
      leftX_ = g.sThumbLX;
      leftY_ = g.sThumbLY;
      leftTrigger_ = g.bLeftTrigger;
      rightTrigger_ = g.bRightTrigger;
      buttons_ = g.wButtons;
      start_ = (g.wButtons & XINPUT_GAMEPAD_START) != 0;
      return;
    }
  }
  pad_ = start_ = false;
  // While nothing answers, the signed difference holds retries off until the deadline, even across
  // tick wraparound: now 500 and deadline 1500 give -1000, so it returns.
  if (!present_ && static_cast<int32_t>(nowMs - joystickRetryMs_) < 0) return;
  JOYINFOEX info{};
  info.dwSize = sizeof info;
  info.dwFlags = JOY_RETURNX | JOY_RETURNBUTTONS;
  if (joyGetPosEx(JOYSTICKID1, &info) != JOYERR_NOERROR) {
    present_ = false;
    joystickRetryMs_ = nowMs + kJoystickRetryMs;
    return;
  }
  // The range is read only when the device first appears; a range with max not above min keeps the
  // previous bounds.
  if (!present_) {
    JOYCAPSW caps{};
    if (joyGetDevCapsW(JOYSTICKID1, &caps, sizeof caps) == JOYERR_NOERROR && caps.wXmax > caps.wXmin) {
      joyMin_ = caps.wXmin;
      joyMax_ = caps.wXmax;
    }
  }
  present_ = true;
  joyX_ = info.dwXpos;
  joyButtons_ = info.dwButtons;
}

JoystickPosition Gamepads::Position(int32_t deadzonePercent) const {
  if (!present_) return JoystickPosition{};
  if (!pad_) {
    // The game reads 0..65535 with 32767 at rest, whatever the device's own range.
    const uint64_t span = joyMax_ - joyMin_;
    uint32_t x = joyX_ < joyMin_ ? 0 : joyX_ - joyMin_;
    // With range 0..255, x 128 gives 128*65535/255 = 32896.
    x = static_cast<uint32_t>(std::min<uint64_t>(65535, uint64_t{x} * 65535 / (span ? span : 1)));
    return JoystickPosition{x, 32767, joyButtons_};
  }
  PadState pad;
  pad.leftX = leftX_;
  // XInput has up positive; the reading takes down positive.
  pad.leftY = static_cast<int16_t>(leftY_ == -32768 ? 32767 : -leftY_);
  // 255 maps to 32767 and 128 to 16447.
  pad.leftTrigger = static_cast<int16_t>(leftTrigger_ * 32767 / 255);
  pad.rightTrigger = static_cast<int16_t>(rightTrigger_ * 32767 / 255);
  pad.dpadLeft = (buttons_ & XINPUT_GAMEPAD_DPAD_LEFT) != 0;
  pad.dpadRight = (buttons_ & XINPUT_GAMEPAD_DPAD_RIGHT) != 0;
  const uint16_t fire[] = {XINPUT_GAMEPAD_A, XINPUT_GAMEPAD_B, XINPUT_GAMEPAD_X,
                           XINPUT_GAMEPAD_Y, XINPUT_GAMEPAD_LEFT_SHOULDER,
                           XINPUT_GAMEPAD_RIGHT_SHOULDER};
  // fire[i] sets bit i: A is bit 0, and the right shoulder is bit 5.
  for (size_t i = 0; i < std::size(fire); ++i)
    if (buttons_ & fire[i]) pad.fireButtons |= 1u << i;
  return PadPosition(pad, deadzonePercent);
}

}  // namespace platform::win32
