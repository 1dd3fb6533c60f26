/*
 * Runs dialogs and message boxes on the program's own thread. Between short yields to the page, it
 * polls the page for what the player did. DialogManager holds every control's state: each accepted
 * action changes that state, and the page is then sent fresh state JSON. While the page is quiet,
 * the program's messages are dispatched as the desktop's modal loops would do.
 */
#include "platform/web/html_dialogs.h"

#include <emscripten.h>

#include "platform/dialogs/dialog_manager.h"
#include "platform/web/web_platform.h"

namespace platform::web::html_dialogs {

namespace {

// The page's side lives in page/dialogs.js (Module.ztDialogs).
EM_JS(void, ZtDialogOpen, (const char* tmpl, const char* state), {
  Module.ztDialogs.open(JSON.parse(UTF8ToString(tmpl)), JSON.parse(UTF8ToString(state)));
});
// Sends only the state, because the page keeps the controls it built when the dialog opened.
EM_JS(void, ZtDialogSync, (int handle, const char* state), {
  Module.ztDialogs.sync(handle, JSON.parse(UTF8ToString(state)));
});
EM_JS(void, ZtDialogClose, (int handle), { Module.ztDialogs.close(handle); });
// The next thing the player did: 0 none, 1 click, 2 check, 3 select.
EM_JS(int, ZtDialogNext, (int handle, int* id, int* value), {
  var e = Module.ztDialogs.next(handle);
  if (!e) return 0;
  HEAP32[id >> 2] = e.id;
  HEAP32[value >> 2] = e.value;
  return e.kind;
});
EM_JS(void, ZtBoxOpen, (const char* text, const char* caption, int yesNo, int defaultNo), {
  Module.ztDialogs.box(UTF8ToString(text), UTF8ToString(caption), !!yesNo, !!defaultNo);
});
EM_JS(int, ZtBoxAnswer, (), { return Module.ztDialogs.boxAnswer(); });
EM_JS(void, ZtBoxClose, (), { Module.ztDialogs.closeBox(); });

// Waits with the page, handling the program's messages as the desktop's
// modal loops do. False once the program is quitting.
bool Pump(WebPlatform& os) {
  // Returns control to the browser so it can deliver events and draw.
  os.YieldToPage(10);
  Message m;
  // Drains every pending message before waiting again.
  while (os.PeekMessage(&m)) {
    if (m.message == kMsgQuit) {
      // The quit is posted again, so the program's main loop also sees it after this loop ends.
      os.PostQuitMessage(static_cast<int32_t>(m.wParam));  // for the program's own loop
      return false;
    }
    os.DispatchMessage(m);
  }
  return true;
}

}  // namespace

// The steps run in a fixed order: create the dialog, let proc initialise it, show it, loop until
// it is finished, take down the page, then destroy it.
int32_t RunModal(WebPlatform& os, const DialogTemplate& dialog, WindowHandle owner,
                 DialogProc proc, void* context) {
  DialogManager& dm = os.DialogState();
  DialogHandle h = dm.Create(dialog, owner, 0, proc, context, true);
  // proc runs before the page opens, so the first JSON already carries whatever init set.
  if (proc) proc(h, kDialogInit, 0, context);
  if (LiveDialog* d = dm.Find(h)) ZtDialogOpen(TemplateJson(*d).c_str(), StateJson(*d).c_str());
  int32_t result = -1;
  // Finished supplies the result. If the loop is left through a quit, result keeps -1 unless the
  // dialog had ended.
  while (!dm.Finished(h, &result)) {
    int32_t id = 0, value = 0;
    int kind = ZtDialogNext(static_cast<int>(h), &id, &value);
    if (kind) {
      // Kind 1 is a click and kind 2 sets a check box, with any nonzero value meaning checked. Any
      // other kind is a selection of item value.
      bool send = kind == 1 ? dm.Click(h, id) : kind == 2 ? dm.Check(h, id, value != 0)
                                                          : dm.Select(h, id, value);
      // The command goes to the dialog only when DialogManager accepted the change.
      if (send) dm.SendCommand(h, id);
      // The page shows the state as it now is, also after a refused change.
      if (LiveDialog* d = dm.Find(h)) ZtDialogSync(static_cast<int>(h), StateJson(*d).c_str());
      // The next event is taken without yielding, so a burst of actions is handled all at once.
      continue;
    }
    if (!Pump(os)) break;
    // Dispatched messages may have changed the dialog, so the page is brought up to date after
    // each wait.
    if (LiveDialog* d = dm.Find(h)) ZtDialogSync(static_cast<int>(h), StateJson(*d).c_str());
  }
  ZtDialogClose(static_cast<int>(h));
  dm.Destroy(h);
  return result;
}

void Show(WebPlatform& os, DialogHandle dialog) {
  if (LiveDialog* d = os.DialogState().Find(dialog))
    ZtDialogOpen(TemplateJson(*d).c_str(), StateJson(*d).c_str());
}

// Does nothing for a handle that DialogManager no longer knows.
void Refresh(WebPlatform& os, DialogHandle dialog) {
  if (LiveDialog* d = os.DialogState().Find(dialog))
    ZtDialogSync(static_cast<int>(dialog), StateJson(*d).c_str());
}

void Hide(DialogHandle dialog) { ZtDialogClose(static_cast<int>(dialog)); }

int32_t Box(WebPlatform& os, const std::string& text, const std::string& caption,
            uint32_t type) {
  // The low four bits pick the box kind. Only yes/no is told apart here, and every other kind
  // shows a single OK.
  bool yesNo = (type & 0xF) == kBoxYesNo;
  // This is the answer given when the program quits before the player answers.
  int32_t fallback = yesNo ? kAnswerNo : kAnswerOk;
  ZtBoxOpen(text.c_str(), caption.c_str(), yesNo, (type & kBoxDefaultSecond) != 0);
  int32_t answer = 0;
  // ZtBoxAnswer gives 0 until the player has answered.
  while ((answer = ZtBoxAnswer()) == 0) {
    if (!Pump(os)) {
      answer = fallback;
      break;
    }
  }
  ZtBoxClose();
  return answer;
}

}  // namespace platform::web::html_dialogs
