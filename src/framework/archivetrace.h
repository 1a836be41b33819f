#pragma once
// What a storing archive wrote, value by value: each number, string and
// count, each object's tag and the parts its writers named, with where their
// bytes lie. Two records of one object written by this program then compare
// field by field (archivemerge.h).
#include <QString>
#include <QStringList>
#include <vector>

class CArchive;
struct CRuntimeClass;

struct ArchiveToken {
    enum Kind : unsigned char {
        value,     // a number, bool, string or raw bytes
        count,     // an array's element count
        null,      // a null object
        reference, // an object written before: index is the writer's index of it
        newObject, // an object's class tag; its record follows up to its end
        begin,     // a named part; it lasts up to its end
        end
    };
    Kind kind = value;
    // Where the token's bytes lie in the record.
    qsizetype from = 0;
    qsizetype to = 0;
    // newObject: its class, and the index the writer gave the object.
    const CRuntimeClass* runtimeClass = nullptr;
    quint32 index = 0;
    // begin: the part's name. value and count: the field's name, when its
    // part names its fields.
    QString name;
};

class ArchiveTrace {
public:
    const std::vector<ArchiveToken>& Tokens() const { return m_tokens; }

    // The archive's side.
    void AddValue(ArchiveToken::Kind kind, qsizetype from, qsizetype to);
    void AddObject(const ArchiveToken& tag);
    void Begin(const QString& name, const QStringList& fieldNames);
    void End();

private:
    struct OpenPart {
        QStringList fieldNames;
        qsizetype nextField = 0;
    };
    std::vector<ArchiveToken> m_tokens;
    std::vector<OpenPart> m_open;
};

// Names a part of a record while a traced archive stores it, and, in order,
// the values and counts written directly inside it. Does nothing otherwise.
class ArchiveScope {
public:
    ArchiveScope(CArchive& ar, const QString& name, const QStringList& fieldNames = {});
    ~ArchiveScope();
    ArchiveScope(const ArchiveScope&) = delete;
    ArchiveScope& operator=(const ArchiveScope&) = delete;

private:
    ArchiveTrace* m_trace;
};
