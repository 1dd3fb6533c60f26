// TEMPORARY: weak stand-ins for the screen module's interface globals, so the
// utilities link before the screen module lands. The screen module's own
// definitions replace these; delete this file once it is on main.
#include "display/screen.h"

__attribute__((weak)) IFrameBuffer* gFrameBuffer = nullptr;
__attribute__((weak)) IPresenter* gPresenter = nullptr;
__attribute__((weak)) ISpriteBank* gSpriteBank = nullptr;
__attribute__((weak)) IMouse* gMouse = nullptr;
__attribute__((weak)) ICanvas* gCanvas = nullptr;
