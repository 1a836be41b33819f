#pragma once
// The base library's record of a font description: version byte 1, the five
// 32-bit numbers (height, width, escapement, orientation, weight), the eight
// bytes (italic, underline, strike-out, character set, output precision,
// clip precision, quality, pitch and family), then the face name.
#include "framework/ui/logfont.h"

class CArchive;

// Stores or loads the font; a record that cannot be read whole leaves the
// font as it was.
void SerializeLOGFONT(CArchive& ar, LOGFONT& font);
