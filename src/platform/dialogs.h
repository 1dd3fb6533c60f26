// Dialogs made from templates and message boxes. A template is data, the
// dialog procedure is the caller's code; the backend shows the dialog and
// turns the player's input into commands for the procedure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

using DialogHandle = uint32_t;  // 0 is none

enum class ControlKind : uint8_t {
  Static,          // left-aligned text
  CenteredStatic,  // centred text
  GroupBox,
  RadioButton,     // automatic; flags kControlGroupStart starts a group
  CheckBox,        // automatic
  PushButton,
  ListBox,         // list of items, one selected
  DropDownList,    // combo box with a drop-down list
  Icon,            // shows `icon`
};

// kControlDefault marks the push button that Enter presses.
enum : uint32_t { kControlGroupStart = 1, kControlVScroll = 2, kControlDefault = 4 };

// Positions are in dialog units: 1 unit is 1.5 px across and 1.625 px down.
struct DialogControl {
  int32_t id = -1;  // -1 for controls that are never addressed
  ControlKind kind = ControlKind::Static;
  std::string text;
  int32_t x = 0, y = 0, width = 0, height = 0;
  uint32_t flags = 0;
  Icon icon;  // for ControlKind::Icon
};

struct DialogTemplate {
  std::string caption;
  int32_t width = 0, height = 0;  // dialog units
  std::string fontName;
  int32_t fontSize = 8;
  std::vector<DialogControl> controls;
};

enum : uint32_t { kDialogInit = 0x0110, kDialogCommand = 0x0111 };

// Called with kDialogInit once, then kDialogCommand with the control id of
// each click (buttons, check boxes, radio buttons) or selection change.
using DialogProc = void (*)(DialogHandle dialog, uint32_t message, int32_t controlId,
                            void* context);

// Message boxes.
enum : uint32_t {
  kBoxOk = 0x0,
  kBoxYesNo = 0x4,
  kBoxIconQuestion = 0x20,
  kBoxDefaultSecond = 0x100,
};
enum : int32_t { kAnswerOk = 1, kAnswerYes = 6, kAnswerNo = 7 };

class DialogManager;

class DialogService {
 public:
  // The control state of every open dialog, kept by one DialogManager
  // (dialogs/dialog_manager.h): a service that stands in front of another
  // shares the other's.
  DialogService();
  explicit DialogService(DialogService& shareStateWith);
  virtual ~DialogService();
  DialogService(const DialogService&) = delete;
  DialogService& operator=(const DialogService&) = delete;

  // Returns the value given to EndDialog (-1 when the program is closing
  // and the dialog ended without it).
  virtual int32_t RunModalDialog(const DialogTemplate& dialog, WindowHandle owner,
                                 DialogProc proc, void* context) = 0;
  virtual DialogHandle CreateModelessDialog(const DialogTemplate& dialog,
                                            DialogHandle owner) = 0;
  virtual void DestroyDialog(DialogHandle dialog) = 0;
  virtual int32_t MessageBox(WindowHandle owner, const std::string& text,
                             const std::string& caption, uint32_t type) = 0;
  // A message box the program does not wait on: shown for about `ms` of wall
  // time or until the window is closed. True when it was drawn.
  virtual bool ShowMessageBoxFor(WindowHandle owner, const std::string& text,
                                 const std::string& caption, uint32_t type, uint32_t ms);

  // The controls of an open dialog; the same on every backend.
  void EndDialog(DialogHandle dialog, int32_t result);
  void EnableDialog(DialogHandle dialog, bool enable);
  void SetControlChecked(DialogHandle dialog, int32_t id, bool checked);
  bool IsControlChecked(DialogHandle dialog, int32_t id);
  void SetControlText(DialogHandle dialog, int32_t id, const std::string& text);
  std::string GetControlText(DialogHandle dialog, int32_t id);
  void EnableControl(DialogHandle dialog, int32_t id, bool enable);
  bool IsControlEnabled(DialogHandle dialog, int32_t id);
  void AddListItem(DialogHandle dialog, int32_t id, const std::string& text);
  void SelectListItem(DialogHandle dialog, int32_t id, int32_t index);
  int32_t GetListSelection(DialogHandle dialog, int32_t id);  // -1 for none

  DialogManager& DialogState() { return *state_; }

 private:
  std::shared_ptr<DialogManager> state_;
};

}  // namespace platform
