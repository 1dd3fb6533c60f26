// Draws the open dialogs and message box with Dear ImGui over the frame
// already in the window, and reports what the user did to them. The state
// of every control lives in the shared dialog manager; nothing here changes
// it: clicks and selections come back as DialogInput for the backend to
// apply once the ImGui frame is over (a dialog procedure may open another
// dialog).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs/dialog_manager.h"
#include "platform/dialogs/message_box_keys.h"
#include "platform/platform.h"

union SDL_Event;
struct SDL_Window;

namespace platform::sdl {

struct DialogInput {
  // Command: a key already changed the control; only the procedure is told.
  // DropDown: the mouse opened (index 1) or closed (0) a drop-down list.
  enum Kind { Click, Select, Command, DropDown } kind = Click;
  DialogHandle dialog = 0;
  int32_t id = -1;
  int32_t index = -1;  // Select: the item
};

struct MessageBoxState {
  std::string text, caption;
  uint32_t type = 0;
  int32_t answer = 0;  // 0 until a button is pressed
  bool shown = false;
  MessageBoxKeys keys{0};  // set from type when the box opens
};

class ImguiDialogs {
 public:
  // scale: the backend's integer scale N (dialogs follow it as the frame does).
  bool Init(SDL_Window* window, void* glContext, int scale, std::string* error);
  void Shutdown();
  bool Started() const { return started_; }
  void ProcessEvent(const SDL_Event& event);
  // Draws every dialog of the manager (oldest first), then the message box
  // if one is open. Call with the window's GL context current, before the
  // swap.
  void Draw(DialogManager& dialogs, MessageBoxState* box, std::vector<DialogInput>* input,
            int scale);

 private:
  void DrawDialog(const LiveDialog& d, bool takesInput, std::vector<DialogInput>* input);
  void DrawControl(const LiveDialog& d, const LiveControl& c, size_t index, float top,
                   std::vector<DialogInput>* input);
  void DrawMessageBox(MessageBoxState& box);
  void LoadFont(int scale);
  uint32_t IconTexture(DialogHandle dialog, size_t index, const Icon& icon);
  void DropStaleIcons(DialogManager& dialogs);

  bool started_ = false;
  int fontScale_ = 1;
  DialogHandle focused_ = 0;
  // Whether each drop-down list was open at the last frame, to tell a list
  // the keyboard opened or closed from one the mouse did.
  std::map<std::pair<DialogHandle, size_t>, bool> dropOpen_;
  std::map<std::pair<DialogHandle, size_t>, uint32_t> icons_;
};

}  // namespace platform::sdl
