#pragma once
// CArchive: the binary archive format of the system's files and packets.
// Little-endian numbers, one byte per bool, strings with the 0xFF 0xFFFE
// Unicode mark and a length prefix, and objects framed with class tags and
// back-references in one index space shared by classes and objects.
#include "framework/object.h"
#include "framework/types.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

class ArchiveTrace;
class QIODevice;

class CArchiveException : public std::runtime_error {
public:
    enum Cause {
        endOfFile,   // the data ended inside a value
        badIndex,    // a tag or back-reference names no stored entry
        badClass,    // an unknown class, or one not of the expected kind
        badSchema,   // the stored schema differs from the registered one
        badLength,   // a count or length larger than the data that remains
        writeFailed, // the device refused the bytes
        generic
    };
    CArchiveException(Cause cause, const QString& reason);
    Cause m_cause;
    QString Reason() const;
};

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // The device must be open for writing (store) or reading (load) and
    // outlive the archive.
    CArchive(QIODevice* device, Mode mode);
    // In memory, without a device's bookkeeping for every value. Storing
    // appends to `target`, which holds the bytes once the archive is flushed
    // or gone.
    explicit CArchive(QByteArray* target);
    // Loading reads `bytes`, which must outlive the archive unchanged.
    explicit CArchive(QByteArrayView bytes);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    // Null for an archive in memory.
    QIODevice* GetDevice() const { return m_device; }

    // Bytes left to read; counts and lengths are checked against it.
    qint64 BytesRemaining() const;

    CArchive& operator<<(BYTE v);
    CArchive& operator<<(WORD v);
    CArchive& operator<<(std::int16_t v);
    CArchive& operator<<(std::int32_t v);
    CArchive& operator<<(std::uint32_t v);
    CArchive& operator<<(std::int64_t v);
    CArchive& operator<<(std::uint64_t v);
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(bool v);
    CArchive& operator<<(const QString& v);
    CArchive& operator<<(const CObject* object) {
        WriteObject(object);
        return *this;
    }

    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(std::int16_t& v);
    CArchive& operator>>(std::int32_t& v);
    CArchive& operator>>(std::uint32_t& v);
    CArchive& operator>>(std::int64_t& v);
    CArchive& operator>>(std::uint64_t& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(bool& v);
    CArchive& operator>>(QString& v);

    // In memory, a value that fits goes straight in or out: a packet of many
    // points writes and reads hundreds of them.
    void Write(const void* data, qint64 size) {
        if (m_storeBytes && !m_trace && size > 0 && m_storeBytes->size() - m_storeSize >= size) {
            std::memcpy(m_storeBytes->data() + m_storeSize, data, std::size_t(size));
            m_storeSize += qsizetype(size);
            return;
        }
        WriteOut(data, size);
    }
    void Read(void* data, qint64 size) { // throws endOfFile when short
        if (m_loadNext && !m_failed && size > 0 && m_loadEnd - m_loadNext >= size) {
            std::memcpy(data, m_loadNext, std::size_t(size));
            m_loadNext += size;
            return;
        }
        ReadIn(data, size);
    }
    // Doubles in a row, each as operator<< and operator>> have it, in one
    // copy where the machine's order is the archive's.
    void WriteDoubles(const double* values, int count);
    void ReadDoubles(double* values, int count);

    // Element counts of arrays: 16 bits, or 0xFFFF and 32 bits when large.
    void WriteCount(quint32 count);
    // Throws badLength when the count exceeds the bytes left divided by
    // minBytesPerElement.
    quint32 ReadCount(qint64 minBytesPerElement = 1);

    // An object with its class identification, or a back-reference to an
    // object already written; null writes the null tag.
    void WriteObject(const CObject* object);
    // The object read, created by class name; null for the null tag. An
    // object or class not of the expected kind throws badClass. The caller
    // owns a newly created object; a back-reference returns the object read
    // earlier in this archive.
    CObject* ReadObject(const CRuntimeClass* expected);
    // As above; created tells a new object (the caller's) from a
    // back-reference (owned by whoever received it first). Owners that must
    // not share what they hold refuse back-references to objects they do
    // not hold. An object whose own Serialize throws is deleted here: only
    // objects read inside it can have received it, and they go with it.
    CObject* ReadObject(const CRuntimeClass* expected, bool& created);
    template <class T> T* ReadObjectAs() { return static_cast<T*>(ReadObject(T::ThisClass())); }

    // The stored form of a string list: count, then each string.
    void SerializeStrings(QStringList& strings);

    void Flush();

    // Storing in memory: from now on each value, count, object and named
    // part written goes into the trace as well, which must outlive the
    // archive (archivetrace.h).
    void SetTrace(ArchiveTrace* trace);
    ArchiveTrace* Trace() const { return m_trace; }
    // Writing a record again from a trace: a new object's class tag, which
    // takes the object's index, returned; and a reference to an object whose
    // index was taken before.
    quint32 WriteNewObjectTag(const CRuntimeClass* runtimeClass);
    void WriteObjectReference(quint32 index);

    // Throws the archive exception for a record's own checks as well. A
    // loading archive refuses every read after a failure: objects it handed
    // out may since have been deleted by the owners unwinding.
    [[noreturn]] void Fail(CArchiveException::Cause cause, const QString& reason);

private:
    friend class ArchiveValueMark;
    void WriteOut(const void* data, qint64 size);
    void ReadIn(void* data, qint64 size);
    void GrowStore(qint64 size);
    void WriteStringLength(quint64 length, bool unicode);
    quint64 ReadStringLength(bool& unicode);
    void WriteClass(const CRuntimeClass* runtimeClass);
    const CRuntimeClass* ReadClass(const CRuntimeClass* expected, quint32* objectTag);
    void MapLoaded(const CRuntimeClass* runtimeClass, CObject* object);

    QIODevice* m_device = nullptr;
    Mode m_mode;
    // In memory: the bytes stored to, grown ahead of the bytes written, or
    // the bytes not read yet.
    QByteArray* m_storeBytes = nullptr;
    qsizetype m_storeSize = 0;
    const char* m_loadNext = nullptr;
    const char* m_loadEnd = nullptr;
    // Storing: index of each class and object written so far (0 is null).
    QHash<const void*, quint32> m_storeMap;
    // Loading: each index's class or object, in the order they were read.
    // Index 0 and the entries of a failed object hold neither.
    struct LoadEntry {
        const CRuntimeClass* runtimeClass = nullptr;
        CObject* object = nullptr;
    };
    std::vector<LoadEntry> m_loadArray;
    quint32 m_mapCount = 1;
    bool m_failed = false;
    int m_depth = 0; // objects being read inside one another
    ArchiveTrace* m_trace = nullptr;
    int m_traceDepth = 0; // values being written inside one another
};

// Loads into a fresh object and hands it over only when the whole record was
// read, so a record that fails leaves the live object as it was. The
// exception still reaches the caller.
template <class T, class Load> void TransactionalLoad(T& live, Load&& load) {
    T fresh;
    load(fresh);
    live = std::move(fresh);
}
