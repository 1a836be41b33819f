/*
 * Copies a picture into its own pixel memory and works out the scale that fits one size into
 * another.
 */
#include "ulvo/ulvoimagehelper.h"

#include <algorithm>

bool UlvoImageHelper::CopyCImage(const QImage& source, QImage& target) {
    if (source.isNull())
        return false;
    QImage copy = source.copy();
    if (copy.isNull())
        return false;
    target = std::move(copy);
    return true;
}

double GetAspectRatioPreservingScalingFactor(const QSize& image, const QSize& area) {
    if (image.isEmpty() || area.isEmpty())
        return 0.0;
    // 200 x 100 into 100 x 100: min(0.5, 1.0) = 0.5.
    return std::min(double(area.width()) / image.width(), double(area.height()) / image.height());
}
