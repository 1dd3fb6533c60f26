/*
 * Picks one connected device to act as the game's joystick and reads it by polling, not by events.
 * Start must run first, since Update and Stop do nothing until it succeeds. Each Update refreshes
 * SDL's joystick state and reruns Choose, which opens a new device only when the preferred one
 * changes. Position reads a mapped controller through PadPosition with a deadzone, or a plain
 * joystick raw. AddControllerMappings feeds a mapping text to SDL, skipping lines meant for other
 * platforms.
 */
#include "platform/sdl/gamepads.h"

#include <algorithm>
#include <sstream>

#include "platform/port/files.h"
#include "platform/input/gamepad_reading.h"

namespace platform::sdl {

namespace {

// The community's whole mapping list is a few hundred KiB.
constexpr size_t kMaxMappingBytes = size_t{16} << 20;

// Any of these counts as fire; each sets the bit at its SDL enum value, so X sets bit 2.
constexpr SDL_GameControllerButton kFireButtons[] = {
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};

}  // namespace

int AddControllerMappings(const std::string& text, int* firstBad) {
  static const std::string kPlatformField = "platform:";
  // The trailing comma makes the match exact: "platform:Linux," does not match a field naming a
  // longer platform that starts with "Linux".
  const std::string here = std::string(kPlatformField) + SDL_GetPlatform() + ",";
  int bad = 0, number = 0;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    ++number;
    // Drops the carriage return that CRLF files leave on each line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    // Blank and comment lines still advance the count, so *firstBad is a true line number.
    if (start == std::string::npos || line[start] == '#') continue;
    // The shared databases carry every platform's lines; a line without
    // the field is taken as meant for this one.
    size_t field = line.find(kPlatformField);
    if (field != std::string::npos && line.compare(field, here.size(), here) != 0) continue;
    // Only the first refused line sets *firstBad; it is left untouched when every line is
    // accepted.
    if (SDL_GameControllerAddMapping(line.c_str() + start) < 0 && bad++ == 0) *firstBad = number;
  }
  return bad;
}

bool Gamepads::Start(const std::string& mappingFile, std::FILE* log) {
  if (started_) return true;
  // Falls back to plain joysticks when the controller subsystem will not start.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    subsystem_ = SDL_INIT_GAMECONTROLLER;
  } else if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
    subsystem_ = SDL_INIT_JOYSTICK;  // plain joysticks only
  } else {
    return false;
  }
  started_ = true;
  // Devices are polled; their events would only fill the queue, and would
  // keep SDL's event wait from sleeping.
  SDL_JoystickEventState(SDL_IGNORE);
  if (subsystem_ == SDL_INIT_GAMECONTROLLER) {
    SDL_GameControllerEventState(SDL_IGNORE);
    std::string text, error;
    // Missing (no file of the player's): the built-in mappings and
    // SDL_GAMECONTROLLERCONFIG are all there is.
    ReadResult read = mappingFile.empty()
                          ? ReadResult::Missing
                          : ReadWholeFile(mappingFile, kMaxMappingBytes, &text, &error);
    if (read == ReadResult::Failed) {
      std::fprintf(log, "zentrova: %s: %s; gamepads use the built-in mappings\n",
                   mappingFile.c_str(), error.c_str());
    } else if (read == ReadResult::Ok) {
      int firstBad = 0;
      int bad = AddControllerMappings(text, &firstBad);
      if (bad > 0)
        std::fprintf(log, "zentrova: %s:%d: not a controller mapping (%d such line%s skipped)\n",
                     mappingFile.c_str(), firstBad, bad, bad == 1 ? "" : "s");
    }
  }
  // Runs at once, so a device plugged in before Start is in use at the first read.
  Update();
  return true;
}

void Gamepads::Stop() {
  if (!started_) return;
  Close();
  SDL_QuitSubSystem(subsystem_);
  started_ = false;
  subsystem_ = 0;
  // Clearing this lets a later Start try every device again.
  unopenable_ = -1;
}

void Gamepads::Update() {
  if (!started_) return;
  // Events are ignored, so this call is what refreshes the device state.
  SDL_JoystickUpdate();  // also notices devices plugged in or out
  Choose();
}

void Gamepads::Choose() {
  int best = -1;
  SDL_JoystickID bestId = -1;
  bool bestMapped = false, unopenablePresent = false;
  bool controllers = subsystem_ == SDL_INIT_GAMECONTROLLER;
  // A mapped device beats an unmapped one, then the lowest id wins: mapped 5 beats unmapped 2, and
  // mapped 3 beats mapped 7.
  for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    if (id < 0) continue;
    if (id == unopenable_) {
      unopenablePresent = true;
      continue;
    }
    bool mapped = controllers && SDL_IsGameController(i);
    // Instance ids grow with every connection: the lowest is the earliest.
    if (best < 0 || (mapped && !bestMapped) || (mapped == bestMapped && id < bestId)) {
      best = i;
      bestId = id;
      bestMapped = mapped;
    }
  }
  // Once the unopenable device is unplugged it is forgotten, so plugging it in again retries it.
  if (!unopenablePresent) unopenable_ = -1;
  // When the chosen device is already open, nothing is reopened.
  if (best >= 0 && bestId == id_) return;
  Close();
  if (best < 0) return;
  if (bestMapped) {
    controller_ = SDL_GameControllerOpen(best);
    if (controller_) joystick_ = SDL_GameControllerGetJoystick(controller_);
  }
  // A mapped device whose controller failed to open is tried as a plain joystick.
  if (!joystick_) joystick_ = SDL_JoystickOpen(best);
  if (joystick_) {
    id_ = bestId;
  } else {
    // Excluded from the next Choose, so the next-best device is opened on a later Update.
    unopenable_ = bestId;
  }
}

void Gamepads::Close() {
  // Closing the controller also releases the joystick it lent to joystick_.
  if (controller_) {
    SDL_GameControllerClose(controller_);
  } else if (joystick_) {
    SDL_JoystickClose(joystick_);
  }
  controller_ = nullptr;
  joystick_ = nullptr;
  id_ = -1;
}

JoystickPosition Gamepads::Position(int32_t deadzonePercent) const {
  JoystickPosition p;
  if (controller_) {
    auto axis = [this](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(controller_, a); };
    auto button = [this](SDL_GameControllerButton b) {
      return SDL_GameControllerGetButton(controller_, b) != 0;
    };
    PadState pad;
    pad.leftX = axis(SDL_CONTROLLER_AXIS_LEFTX);
    pad.leftY = axis(SDL_CONTROLLER_AXIS_LEFTY);
    pad.leftTrigger = axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    pad.rightTrigger = axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    pad.dpadLeft = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    pad.dpadRight = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    for (SDL_GameControllerButton b : kFireButtons)
      if (button(b)) pad.fireButtons |= 1u << b;
    return PadPosition(pad, deadzonePercent);
  }
  if (!joystick_) return p;
  // A plain joystick reads as it always has: its first two axes, raw, and
  // every button.
  auto axis = [this](int i) -> uint32_t {
    // A missing axis reads near the centre of 0..65535.
    if (i >= SDL_JoystickNumAxes(joystick_)) return 32767;
    // Shifts the signed reading to 0..65535: -32768 gives 0, and 0 gives 32768.
    return static_cast<uint32_t>(SDL_JoystickGetAxis(joystick_, i) + 32768);
  };
  p.x = axis(0);
  p.y = axis(1);
  // Buttons beyond 32 do not fit in the mask.
  int n = std::min(SDL_JoystickNumButtons(joystick_), 32);
  for (int b = 0; b < n; ++b) {
    if (SDL_JoystickGetButton(joystick_, b)) p.buttons |= 1u << b;
  }
  return p;
}

bool Gamepads::StartButtonDown() const {
  return controller_ && SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_START);
}

}  // namespace platform::sdl
