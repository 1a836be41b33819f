/*
 * Stores pictures under consecutive indexes and fits them to the size set by Create or, without
 * it, by the first picture added.
 */
#include "framework/grid/imagelist.h"

bool CImageList::Create(int cx, int cy) {
    if (cx <= 0 || cy <= 0)
        return false;
    m_size = QSize(cx, cy);
    m_images.clear();
    return true;
}

int CImageList::Add(const QPixmap& picture) {
    if (picture.isNull())
        return -1;
    // The aspect ratio is kept, so a 32x16 picture in a 16x16 list is stored as 16x8.
    if (m_size.isValid() && picture.size() != m_size)
        m_images.append(picture.scaled(m_size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_images.append(picture);
    if (!m_size.isValid())
        m_size = picture.size();
    return int(m_images.size()) - 1;
}

QPixmap CImageList::GetImage(int index) const {
    if (index < 0 || index >= m_images.size())
        return QPixmap();
    return m_images.at(index);
}
