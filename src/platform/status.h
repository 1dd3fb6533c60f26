// Status codes: a signed 32-bit result, negative for failure. One set for
// the whole program; the platform's own failures below are passed on
// unchanged by the layers above.
#pragma once

#include <cstdint>

using Status = int32_t;

constexpr Status S_OK = 0;
constexpr Status S_FALSE = 1;
constexpr Status E_NOTIMPL = static_cast<Status>(0x80004001u);
constexpr Status E_NOINTERFACE = static_cast<Status>(0x80004002u);
constexpr Status E_FAIL = static_cast<Status>(0x80004005u);
constexpr Status E_OUTOFMEMORY = static_cast<Status>(0x8007000Eu);

inline bool Failed(Status s) { return s < 0; }
inline bool Succeeded(Status s) { return s >= 0; }

namespace platform {

constexpr Status kErrInvalidArg = static_cast<Status>(0x80070057u);
// The store has no such value (the file and folders were never written).
constexpr Status kErrNotFound = static_cast<Status>(0x80070002u);
constexpr Status kErrSurfaceLost = static_cast<Status>(0x887601C2u);
constexpr Status kErrNoDevice = static_cast<Status>(0x88780078u);

}  // namespace platform
