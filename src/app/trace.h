// --trace FILE: one JSON line per presented frame of play.
#pragma once

#include <string>

bool TraceOpen(const std::string& path, std::string* error);
void TraceClose();
bool TraceEnabled();
void TraceFrame();  // called after each play frame is presented
