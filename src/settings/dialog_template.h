// Dialog templates as packed DIALOG resources, and their loader.
//
// Packed layout, little-endian (str = one length byte and that many bytes):
//   u16 width, u16 height, u16 font size, u16 control count, str caption,
//   str font name, then per control: i16 id (-1: never addressed),
//   u8 kind (platform::ControlKind), u8 flags, i16 x, i16 y, i16 width,
//   i16 height, u16 icon id (0: none), str text.
// Positions and sizes are in dialog units. An icon id names an ICON
// resource: 32 x 32 RGBA bytes, rows from the top.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// Parses packed template bytes; false if they are malformed. Icon controls
// get their picture from the ICON resource (empty when it is missing).
bool ParseDialogResource(const uint8_t* data, size_t size, platform::DialogTemplate* out);
bool DecodeIconResource(const uint8_t* data, size_t size, platform::Icon* out);

// The DIALOG resource of that id; false if it is missing or malformed.
bool LoadDialogTemplate(uint16_t id, platform::DialogTemplate* out);
