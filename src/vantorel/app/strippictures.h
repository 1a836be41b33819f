#pragma once
// The pictures of the main window's quick-select labels and profile list:
// what an acquisition does, what an operation does with its points, and
// which quick-select button a profile sits on, each drawn here.
#include <QPixmap>

namespace StripPictures {

// The strips by their resource numbers.
inline constexpr int kAcquisitions = 224;
inline constexpr int kOperations = 225;
inline constexpr int kProfiles = 3017;

// The indexes each strip draws: the acquisitions' and operations' image
// indexes and the profile quick-select slots (0 for none).
inline constexpr int kAcquisitionCount = 11;
inline constexpr int kOperationCount = 14;
inline constexpr int kProfileCount = 5;

// The picture of a strip at an index, size pixels square; an index the
// strip does not draw gets the numbered tile.
QPixmap Picture(int strip, int size, int index);

// The tile of an index no picture stands for: a colour and the number, so
// every index still looks different.
QPixmap NumberedTile(int size, int index);

} // namespace StripPictures
