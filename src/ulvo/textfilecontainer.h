#pragma once
// A text file held in memory, read whole at once.
#include <QByteArray>
#include <QString>

class TextFileContainer {
public:
    // False when the file cannot be read; the text is then empty.
    bool Load(const QString& path);
    const QByteArray& Text() const { return m_text; }

private:
    QByteArray m_text;
};
