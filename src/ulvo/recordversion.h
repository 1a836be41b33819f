#pragma once
// Version byte of the compact records of this library.
#include "framework/archive.h"

namespace UlvoRecord {

// Reads the version byte; a version above the newest known one throws
// badSchema, so a newer file is refused instead of misread.
BYTE ReadVersion(CArchive& ar, BYTE newest, const char* recordName);

} // namespace UlvoRecord
