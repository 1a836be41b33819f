#pragma once
// The pictures of the Reflectors and Targets grids, drawn here: the
// reflector list (the reflector's name and length headers, the kind of
// definition, the Active mark) and the target list (the geometry of a
// target: reflector, probe radius, lateral and extra planar offset).
#include <QPixmap>
#include <QSize>

class CImageList;

namespace GridPictures {

enum class List { Reflectors, Targets };

inline constexpr QSize kReflectorSize(20, 16);
inline constexpr int kReflectorCount = 5;
inline constexpr QSize kTargetSize(80, 36);
inline constexpr int kTargetCount = 4;

// The picture of a list at an index, in the list's size; a null pixmap for
// an index the list does not hold.
QPixmap Picture(List list, int index);

// Empties the image list and fills it with every picture of the list.
void Fill(CImageList& images, List list);

} // namespace GridPictures
