#pragma once
// Small registered classes for the archive tests, each counting its live
// instances so a test can tell that a failed load leaked nothing.
#include "framework/archive.h"
#include "framework/obarray.h"
#include "support/recordbytes.h"

struct LiveCount {
    LiveCount() { ++live; }
    LiveCount(const LiveCount&) { ++live; }
    LiveCount& operator=(const LiveCount&) = default;
    ~LiveCount() { --live; }
    static inline int live = 0;
};

class ArchiveTestPoint : public CObject {
    DECLARE_SERIAL(ArchiveTestPoint)
public:
    ArchiveTestPoint() = default;
    ArchiveTestPoint(std::int32_t value, const QString& label) : m_value(value), m_label(label) {}
    void Serialize(CArchive& ar) override;

    std::int32_t m_value = 0;
    QString m_label;
    LiveCount m_count;
};

class ArchiveTestSpecialPoint : public ArchiveTestPoint {
    DECLARE_SERIAL(ArchiveTestSpecialPoint)
public:
    void Serialize(CArchive& ar) override;

    double m_weight = 0;
};

class ArchiveTestLabel : public CObject {
    DECLARE_SERIAL(ArchiveTestLabel)
public:
    ArchiveTestLabel() = default;
    explicit ArchiveTestLabel(const QString& text) : m_text(text) {}
    void Serialize(CArchive& ar) override;

    QString m_text;
    LiveCount m_count;
};

// A name and an owning array of any objects: nests and refers back.
class ArchiveTestNode : public CObject {
    DECLARE_SERIAL(ArchiveTestNode)
public:
    ArchiveTestNode() = default;
    explicit ArchiveTestNode(const QString& name) : m_name(name) {}
    void Serialize(CArchive& ar) override;

    QString m_name;
    CObArray m_children;
    LiveCount m_count;
};

// Creatable by name but not serialisable.
class ArchiveTestDynamic : public CObject {
    DECLARE_DYNCREATE(ArchiveTestDynamic)
};

// Hex digits with spaces between fields for reading.
inline QByteArray Hex(const char* digits) {
    return QByteArray::fromHex(digits);
}
