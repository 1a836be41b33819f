#include "archive_test_support.h"

IMPLEMENT_SERIAL(ArchiveTestPoint, CObject, 1)
IMPLEMENT_SERIAL(ArchiveTestSpecialPoint, ArchiveTestPoint, 1)
IMPLEMENT_SERIAL(ArchiveTestLabel, CObject, 0)
IMPLEMENT_SERIAL(ArchiveTestNode, CObject, 0)
IMPLEMENT_DYNCREATE(ArchiveTestDynamic, CObject)

void ArchiveTestPoint::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << m_value << m_label;
    else
        ar >> m_value >> m_label;
}

void ArchiveTestSpecialPoint::Serialize(CArchive& ar) {
    ArchiveTestPoint::Serialize(ar);
    if (ar.IsStoring())
        ar << m_weight;
    else
        ar >> m_weight;
}

void ArchiveTestLabel::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << m_text;
    else
        ar >> m_text;
}

void ArchiveTestNode::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << m_name;
    else
        ar >> m_name;
    m_children.Serialize(ar);
}

QByteArray Stored(const std::function<void(CArchive&)>& write) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    write(ar);
    return bytes;
}

namespace {
QBuffer* openedForReading(QBuffer& buffer) {
    buffer.open(QIODevice::ReadOnly);
    return &buffer;
}
} // namespace

Loader::Loader(const QByteArray& bytes)
    : m_bytes(bytes), m_buffer(&m_bytes), m_archive(openedForReading(m_buffer), CArchive::load) {}

std::optional<CArchiveException::Cause> LoadError(const QByteArray& bytes,
                                                  const std::function<void(CArchive&)>& read) {
    Loader loader(bytes);
    try {
        read(loader.ar());
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return std::nullopt;
}

QByteArray NewClassTag(const char* className, WORD schema) {
    const QByteArray name(className);
    QByteArray tag = Hex("ffff");
    tag.append(char(schema & 0xFF)).append(char(schema >> 8));
    tag.append(char(name.size() & 0xFF)).append(char(name.size() >> 8));
    return tag + name;
}
