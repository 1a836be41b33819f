#pragma once
// CImageList: the pictures a window shows by index (grid cells, header
// pictures). The owner keeps the list; windows only point to it.
#include <QList>
#include <QPixmap>
#include <QSize>

class CImageList {
public:
    CImageList() = default;

    // Empties the list; pictures added later are scaled to cx by cy.
    bool Create(int cx, int cy);
    // The index of the new picture, -1 for a null picture.
    int Add(const QPixmap& picture);
    int GetImageCount() const { return int(m_images.size()); }
    QSize GetImageSize() const { return m_size; }
    // A null pixmap for an index outside the list.
    QPixmap GetImage(int index) const;

private:
    QSize m_size;
    QList<QPixmap> m_images;
};
