#pragma once
// Picture helpers: copying a picture and fitting one into an area.
#include <QImage>
#include <QSize>

namespace UlvoImageHelper {

// A deep copy of the source; false (the target untouched) when the source
// holds no picture or the copy cannot be made.
bool CopyCImage(const QImage& source, QImage& target);

} // namespace UlvoImageHelper

// The factor that scales a picture of `image` size to fit inside `area`
// with its aspect ratio kept: the smaller of the two axis ratios; 0 when
// either size is empty.
double GetAspectRatioPreservingScalingFactor(const QSize& image, const QSize& area);
