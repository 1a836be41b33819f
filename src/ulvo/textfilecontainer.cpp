#include "ulvo/textfilecontainer.h"

#include <QFile>

bool TextFileContainer::Load(const QString& path) {
    m_text.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_text = file.readAll();
    return true;
}
