#pragma once
// Stand-in for the tracker maker's error-description library: the texts of
// the tracker's error codes. The maker's own texts cannot be had here; they
// come from the table file "TrackerErrors.txt" in the data root (format:
// docs/tracker-errors.md), read at the first call. Without the file every
// code is unknown.
#include <string>

// The caption, the two body texts (the third may be empty) and whether the
// tracker recovers by itself, as single-byte texts in the locale's encoding;
// false, the outputs untouched, for a code the table does not hold.
bool GetTPIErrorDescription_VB(int code, std::string& text1, std::string& text2, std::string& text3,
                               bool& autoRecover);

namespace TrackerErrors {

// The table file's name in the data root.
inline constexpr const char* kTableFileName = "TrackerErrors.txt";

// Forgets the table read so far: the next call reads the file again.
void Unload();

} // namespace TrackerErrors
