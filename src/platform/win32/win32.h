// Windows' own headers for the Win32 backend, with the macros that would
// rename this program's operations (CreateWindow, MessageBox, ...) taken
// back: the backend calls the wide functions by their full names.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <mmsystem.h>

#undef CreateWindow
#undef DefWindowProc
#undef DispatchMessage
#undef GetMessage
#undef MessageBox
#undef PeekMessage
#undef PostMessage
#undef SendMessage

#include <string>

namespace platform::win32 {

// Text crosses the boundary as UTF-8; Windows takes UTF-16.
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
// The system's message for an error code, as one line.
std::string ErrorText(DWORD code);

}  // namespace platform::win32
