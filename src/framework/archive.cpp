/*
 * Turns numbers, strings, counts and object graphs into a little-endian byte stream and back, over
 * a QIODevice or directly in memory. Stored values pass through Write and, when its inline copy
 * does not apply, WriteOut; loaded ones pass through Read and ReadIn in the same way. Classes and
 * objects draw their indices from one counter, so a reader must meet them in the order the writer
 * numbered them. Lengths, counts and tags found in the data are checked before they are used to
 * allocate or to index. A failure while loading is remembered in the archive and blocks later
 * reads, while a storing archive keeps no such state.
 */
#include "framework/archive.h"

#include "framework/archivetrace.h"

#include <QFileDevice>
#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// A 16-bit tag is an object index, or a class index with the top bit set. 0x7FFF announces a
// 32-bit tag instead, so short indices end at 0x7FFE and a short class tag at 0xFFFE, which leaves
// 0xFFFF free to announce a new class.
constexpr WORD nullTag = 0;
constexpr WORD newClassTag = 0xFFFF;
constexpr WORD classTag = 0x8000;
constexpr DWORD bigClassTag = 0x80000000;
constexpr WORD bigObjectTag = 0x7FFF;
constexpr WORD unicodeMark = 0xFFFE;
constexpr unsigned notSerializable = 0xFFFF;
// Indices must stay clear of the class bit of the 32-bit tag.
constexpr quint32 maxMapCount = 0x3FFFFFFE;
// Deep enough for any record the system writes; hostile data nesting
// objects without end must not exhaust the stack.
constexpr int maxNesting = 256;

template <class T> void writeLittleEndian(CArchive& ar, T value) {
    const T stored = qToLittleEndian(value);
    ar.Write(&stored, sizeof stored);
}

// Read throws when the bytes run out, so the uninitialised value is not used unless it was filled
// completely.
template <class T> T readLittleEndian(CArchive& ar) {
    T stored;
    ar.Read(&stored, sizeof stored);
    return qFromLittleEndian(stored);
}

// Strings stored without the Unicode mark are in the system's single-byte
// code page, Windows-1252. It differs from Latin-1 only in 0x80 to 0x9F; its
// five undefined bytes there keep the Latin-1 code points.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString FromWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Byte 0x80 takes table entry 0 and becomes 0x20AC; byte 0xE9 lies outside the table's
        // range and stays 0xE9. Each byte gives exactly one character, so the text needs no
        // resizing.
        out[i] = byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : char16_t(byte);
    }
    return text;
}

// Writer and reader apply the same test, so a class that could not be created again on loading is
// refused when it is stored.
bool canLoadAndStore(const CRuntimeClass* runtimeClass) {
    return runtimeClass->m_wSchema != notSerializable && runtimeClass->m_pfnCreateObject;
}

} // namespace

// One value as a traced archive writes it: the bytes of the outermost call
// make one token, whatever it writes through the calls inside it.
class ArchiveValueMark {
public:
    // The depth counts only while a trace is set. Storing a bool nests the marks of the bool, its
    // BYTE and WriteOut, so the depth reaches 3, but the bool's mark alone saw 0 and records where
    // the token begins.
    ArchiveValueMark(CArchive& ar, ArchiveToken::Kind kind) : m_ar(ar), m_kind(kind) {
        if (m_ar.m_trace && m_ar.m_traceDepth++ == 0)
            m_begin = m_ar.m_storeSize;
    }
    // Runs during unwinding too, so a write that throws still brings the depth back to where it
    // was.
    ~ArchiveValueMark() {
        if (m_ar.m_trace && --m_ar.m_traceDepth == 0)
            m_ar.m_trace->AddValue(m_kind, m_begin, m_ar.m_storeSize);
    }
    ArchiveValueMark(const ArchiveValueMark&) = delete;
    ArchiveValueMark& operator=(const ArchiveValueMark&) = delete;

private:
    CArchive& m_ar;
    ArchiveToken::Kind m_kind;
    // Meaningful only in the outermost mark; nested ones leave it at 0 and do not use it.
    qsizetype m_begin = 0;
};

// The reason is kept as UTF-8 inside runtime_error, and Reason decodes it again, so characters
// outside ASCII survive.
CArchiveException::CArchiveException(Cause cause, const QString& reason)
    : std::runtime_error(reason.toStdString()), m_cause(cause) {}

QString CArchiveException::Reason() const {
    return QString::fromStdString(what());
}

// The empty entry takes index 0, the null tag, so the first class read gets index 1, matching
// m_mapCount, which starts at 1.
CArchive::CArchive(QIODevice* device, Mode mode) : m_device(device), m_mode(mode) {
    if (mode == load)
        m_loadArray.emplace_back();
}

// Writing starts behind whatever the target already holds, so the positions given to a trace count
// from the start of the target and not from the first byte of this archive.
CArchive::CArchive(QByteArray* target)
    : m_mode(store), m_storeBytes(target), m_storeSize(target->size()) {}

CArchive::CArchive(QByteArrayView bytes)
    : m_mode(load), m_loadNext(bytes.data()), m_loadEnd(bytes.data() + bytes.size()) {
    m_loadArray.emplace_back();
}

// GrowStore makes the target longer than what was written; the surplus is cut off here. Until
// then, or until Flush, the target's size is not the number of bytes stored.
CArchive::~CArchive() {
    if (m_storeBytes)
        m_storeBytes->resize(m_storeSize);
}

// For a device this is what it reports as available at this moment, so the length and count checks
// are measured against that figure.
qint64 CArchive::BytesRemaining() const {
    if (!m_device)
        return m_loadEnd - m_loadNext;
    return m_device->bytesAvailable();
}

CArchive& CArchive::operator<<(BYTE v) {
    ArchiveValueMark mark(*this, ArchiveToken::value);
    Write(&v, 1);
    return *this;
}
CArchive& CArchive::operator<<(WORD v) {
    ArchiveValueMark mark(*this, ArchiveToken::value);
    writeLittleEndian(*this, v);
    return *this;
}
CArchive& CArchive::operator<<(std::int16_t v) {
    ArchiveValueMark mark(*this, ArchiveToken::value);
    writeLittleEndian(*this, v);
    return *this;
}
CArchive& CArchive::operator<<(std::int32_t v) {
    ArchiveValueMark mark(*this, ArchiveToken::value);
    writeLittleEndian(*this, v);
    return *this;
}
CArchive& CArchive::operator<<(std::uint32_t v) {
    ArchiveValueMark mark(*this, ArchiveToken::value);
    writeLittleEndian(*this, v);
    return *this;
}
CArchive& CArchive::operator<<(std::int64_t v) {
    ArchiveValueMark mark(*this, ArchiveToken::value);
    writeLittleEndian(*this, v);
    return *this;
}
CArchive& CArchive::operator<<(std::uint64_t v) {
    ArchiveValueMark mark(*this, ArchiveToken::value);
    writeLittleEndian(*this, v);
    return *this;
}
CArchive& CArchive::operator<<(float v) {
    ArchiveValueMark mark(*this, ArchiveToken::value);
    // The bit pattern is stored, not a converted number, so the sign of zero survives and both
    // widths share the integer byte swapping.
    writeLittleEndian(*this, std::bit_cast<std::uint32_t>(v));
    return *this;
}
CArchive& CArchive::operator<<(double v) {
    ArchiveValueMark mark(*this, ArchiveToken::value);
    writeLittleEndian(*this, std::bit_cast<std::uint64_t>(v));
    return *this;
}
CArchive& CArchive::operator<<(bool v) {
    ArchiveValueMark mark(*this, ArchiveToken::value);
    return *this << BYTE(v ? 1 : 0);
}

// Always with the Unicode mark, so every character is kept; reading takes
// both forms. The characters are read in place: utf16() would copy a literal
// or any other string that does not own its characters, to end it with a null.
CArchive& CArchive::operator<<(const QString& v) {
    ArchiveValueMark mark(*this, ArchiveToken::value);
    // The length counts UTF-16 units, not bytes: a character outside the basic plane counts as 2.
    WriteStringLength(quint64(v.size()), true);
    const auto* characters = reinterpret_cast<const char16_t*>(v.constData());
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        Write(characters, v.size() * qint64(sizeof(char16_t)));
    } else {
        QList<char16_t> units(v.size());
        qToLittleEndian<char16_t>(characters, v.size(), units.data());
        Write(units.constData(), v.size() * qint64(sizeof(char16_t)));
    }
    return *this;
}

CArchive& CArchive::operator>>(BYTE& v) {
    Read(&v, 1);
    return *this;
}
CArchive& CArchive::operator>>(WORD& v) {
    v = readLittleEndian<WORD>(*this);
    return *this;
}
CArchive& CArchive::operator>>(std::int16_t& v) {
    v = readLittleEndian<std::int16_t>(*this);
    return *this;
}
CArchive& CArchive::operator>>(std::int32_t& v) {
    v = readLittleEndian<std::int32_t>(*this);
    return *this;
}
CArchive& CArchive::operator>>(std::uint32_t& v) {
    v = readLittleEndian<std::uint32_t>(*this);
    return *this;
}
CArchive& CArchive::operator>>(std::int64_t& v) {
    v = readLittleEndian<std::int64_t>(*this);
    return *this;
}
CArchive& CArchive::operator>>(std::uint64_t& v) {
    v = readLittleEndian<std::uint64_t>(*this);
    return *this;
}
CArchive& CArchive::operator>>(float& v) {
    v = std::bit_cast<float>(readLittleEndian<std::uint32_t>(*this));
    return *this;
}
CArchive& CArchive::operator>>(double& v) {
    v = std::bit_cast<double>(readLittleEndian<std::uint64_t>(*this));
    return *this;
}
CArchive& CArchive::operator>>(bool& v) {
    BYTE b = 0;
    *this >> b;
    // Any byte other than zero reads as true, although storing writes just 0 or 1.
    v = b != 0;
    return *this;
}

// The target is assigned after the last byte was read, so a string that fails leaves it as it was.
CArchive& CArchive::operator>>(QString& v) {
    bool unicode = false;
    const quint64 length = ReadStringLength(unicode);
    // The check divides the remaining bytes instead of multiplying the length, because a 64-bit
    // length from the data could wrap round when doubled and pass. With 7 bytes left, a Unicode
    // string may have at most 3 characters.
    const quint64 charSize = unicode ? 2 : 1;
    // Checked before allocating: the length comes from the data.
    if (length > quint64(BytesRemaining()) / charSize)
        Fail(CArchiveException::badLength,
             QStringLiteral("a string of %1 characters is longer than the %2 that the %3 bytes "
                            "remaining can hold")
                 .arg(length)
                 .arg(quint64(BytesRemaining()) / charSize)
                 .arg(BytesRemaining()));
    if (unicode) {
        QString text(qsizetype(length), Qt::Uninitialized);
        Read(text.data(), qint64(length * charSize));
        // Converts in place, since source and destination are the same buffer; on a little-endian
        // machine the values stay as they are.
        qFromLittleEndian<char16_t>(text.data(), text.size(), text.data());
        v = std::move(text);
    } else {
        QByteArray text(qsizetype(length), Qt::Uninitialized);
        Read(text.data(), qint64(length));
        v = FromWindows1252(text);
    }
    return *this;
}

// The mark spans the whole run, so a trace gets one token for it on either byte order. The count
// itself is not stored: the reader must know it from elsewhere.
void CArchive::WriteDoubles(const double* values, int count) {
    ArchiveValueMark mark(*this, ArchiveToken::value);
    if constexpr (std::endian::native == std::endian::little) {
        Write(values, qint64(count) * qint64(sizeof(double)));
    } else {
        for (int i = 0; i < count; ++i)
            *this << values[i];
    }
}

void CArchive::ReadDoubles(double* values, int count) {
    if constexpr (std::endian::native == std::endian::little) {
        // Widened before multiplying, because count times 8 can exceed an int.
        Read(values, qint64(count) * qint64(sizeof(double)));
    } else {
        for (int i = 0; i < count; ++i)
            *this >> values[i];
    }
}

// Takes what the inline Write passes on: device archives, traced ones, a full buffer, sizes of
// zero or less and a wrong mode. The mode is tested before the size, so even an empty write to a
// loading archive throws.
void CArchive::WriteOut(const void* data, qint64 size) {
    if (m_mode != store)
        throw CArchiveException(CArchiveException::generic,
                                QStringLiteral("cannot write to an archive opened for loading"));
    if (size <= 0)
        return;
    // Bytes a record writes on its own are a value of their own.
    ArchiveValueMark mark(*this, ArchiveToken::value);
    if (m_storeBytes) {
        if (m_storeBytes->size() - m_storeSize < size)
            GrowStore(size);
        // data() is fetched after GrowStore, which may have moved the buffer.
        std::memcpy(m_storeBytes->data() + m_storeSize, data, std::size_t(size));
        m_storeSize += qsizetype(size);
        return;
    }
    // A partial write counts as a failure and is not continued; the bytes the device did accept
    // stay written.
    if (m_device->write(static_cast<const char*>(data), size) != size)
        throw CArchiveException(CArchiveException::writeFailed,
                                QStringLiteral("the device refused %1 bytes: %2")
                                    .arg(size)
                                    .arg(m_device->errorString()));
}

// The target takes the room it has and grows by half again beyond it, so
// that writing value by value resizes it seldom.
void CArchive::GrowStore(qint64 size) {
    // With 100 bytes written, a size and capacity of 100 and 8 more to store, least is 108 and
    // ahead is 100 + 50 + 64 = 214, so the target becomes 214 bytes long. A larger reserved
    // capacity is used up first, without a new allocation.
    const qsizetype least = m_storeSize + qsizetype(size);
    const qsizetype ahead =
        std::max(m_storeBytes->capacity(), m_storeBytes->size() + m_storeBytes->size() / 2 + 64);
    m_storeBytes->resize(std::max(least, ahead));
}

void CArchive::ReadIn(void* data, qint64 size) {
    if (m_mode != load)
        throw CArchiveException(CArchiveException::generic,
                                QStringLiteral("cannot read from an archive opened for storing"));
    // The inline Read also tests m_failed, so after a failure each read ends up here and throws,
    // even one of zero bytes.
    if (m_failed)
        throw CArchiveException(CArchiveException::generic,
                                QStringLiteral("the archive failed earlier and reads no further"));
    if (size <= 0)
        return;
    if (!m_device) {
        const qint64 left = m_loadEnd - m_loadNext;
        // Tested before copying, so a short read in memory neither touches the destination nor
        // moves the read position.
        if (left < size)
            Fail(CArchiveException::endOfFile,
                 QStringLiteral("the data ended inside a value (%1 of %2 bytes)")
                     .arg(left)
                     .arg(size));
        std::memcpy(data, m_loadNext, std::size_t(size));
        m_loadNext += size;
        return;
    }
    // A short read is not tried again. The device returns -1 on an error, which the message shows
    // as 0 bytes.
    const qint64 got = m_device->read(static_cast<char*>(data), size);
    if (got != size)
        Fail(CArchiveException::endOfFile,
             QStringLiteral("the data ended inside a value (%1 of %2 bytes)")
                 .arg(std::max<qint64>(got, 0))
                 .arg(size));
}

// The flag is set before throwing, so a caller that catches the exception still cannot read on
// from a position in the middle of a record.
void CArchive::Fail(CArchiveException::Cause cause, const QString& reason) {
    if (m_mode == load)
        m_failed = true;
    throw CArchiveException(cause, reason);
}

void CArchive::WriteCount(quint32 count) {
    ArchiveValueMark mark(*this, ArchiveToken::count);
    // 65534 takes 2 bytes; 65535 equals the escape value and therefore takes 6.
    if (count < 0xFFFF) {
        *this << WORD(count);
    } else {
        *this << WORD(0xFFFF) << DWORD(count);
    }
}

quint32 CArchive::ReadCount(qint64 minBytesPerElement) {
    WORD shortCount = 0;
    *this >> shortCount;
    quint32 count = shortCount;
    if (shortCount == 0xFFFF)
        *this >> count;
    // Keeps the divisor at 1 or more. With 100 bytes left and 8 bytes per element, a count of 12
    // passes and 13 fails, so callers may size an array by the result.
    const qint64 perElement = std::max<qint64>(minBytesPerElement, 1);
    if (count > BytesRemaining() / perElement)
        Fail(CArchiveException::badLength,
             QStringLiteral("a count of %1 is more than the %2 bytes that remain can hold")
                 .arg(count)
                 .arg(BytesRemaining()));
    return count;
}

// Each step uses the largest value of its width as the escape to the next. The longest prefix is 3
// bytes of mark and 1 + 2 + 4 + 8 bytes of length, which makes 18. A Unicode string of 300
// characters gets FF FE FF, then FF 2C 01.
void CArchive::WriteStringLength(quint64 length, bool unicode) {
    // Gathered first: one device write instead of up to six.
    BYTE prefix[18];
    int size = 0;
    auto put = [&](auto value) {
        qToLittleEndian(value, prefix + size);
        size += int(sizeof value);
    };
    if (unicode) {
        put(BYTE(0xFF));
        put(unicodeMark);
    }
    if (length < 0xFF) {
        put(BYTE(length));
    } else {
        put(BYTE(0xFF));
        // The limit is 0xFFFE and not 0xFFFF because that word is the Unicode mark: without a mark
        // before it, a length of 65534 stored in 16 bits would be read as one. It goes into 32
        // bits instead.
        if (length < 0xFFFE) {
            put(WORD(length));
        } else {
            put(WORD(0xFFFF));
            if (length < 0xFFFFFFFF) {
                put(DWORD(length));
            } else {
                put(DWORD(0xFFFFFFFF));
                put(quint64(length));
            }
        }
    }
    Write(prefix, size);
}

// Mirrors WriteStringLength. The result is not yet checked against the data, which operator>> for
// strings does before it allocates.
quint64 CArchive::ReadStringLength(bool& unicode) {
    unicode = false;
    BYTE byteLength = 0;
    *this >> byteLength;
    if (byteLength < 0xFF)
        return byteLength;
    WORD wordLength = 0;
    *this >> wordLength;
    // Only the first word can be the mark. After it, 0xFFFE is taken as an ordinary length.
    if (wordLength == unicodeMark) {
        // The mark is followed by the length again, in the same steps.
        unicode = true;
        *this >> byteLength;
        if (byteLength < 0xFF)
            return byteLength;
        *this >> wordLength;
    }
    if (wordLength < 0xFFFF)
        return wordLength;
    DWORD dwordLength = 0;
    *this >> dwordLength;
    if (dwordLength < 0xFFFFFFFF)
        return dwordLength;
    std::uint64_t longLength = 0;
    *this >> longLength;
    return longLength;
}

void CArchive::SerializeStrings(QStringList& strings) {
    if (IsStoring()) {
        WriteCount(quint32(strings.size()));
        for (const QString& s : std::as_const(strings))
            *this << s;
        return;
    }
    // The shortest string is its one length byte.
    const quint32 count = ReadCount(1);
    // Read into a separate list, so a failure halfway leaves the caller's list untouched.
    QStringList read;
    for (quint32 i = 0; i < count; ++i) {
        QString s;
        *this >> s;
        read.append(std::move(s));
    }
    strings = std::move(read);
}

// The archive stays usable: after the target is trimmed, the next write makes room again. Among
// devices, only a QFileDevice has its buffer pushed out here.
void CArchive::Flush() {
    if (m_storeBytes)
        m_storeBytes->resize(m_storeSize);
    if (m_mode != store || !m_device)
        return;
    if (auto* file = qobject_cast<QFileDevice*>(m_device); file && !file->flush())
        throw CArchiveException(
            CArchiveException::writeFailed,
            QStringLiteral("the device refused buffered bytes: %1").arg(file->errorString()));
}

// Objects are recognised by address. One that was written must stay alive until the archive is
// done, or a new object at the same address would be stored as a reference to the old one.
void CArchive::WriteObject(const CObject* object) {
    // Traced, the tag is one token; the object's own record follows it, up
    // to an end token.
    ArchiveToken tag;
    tag.from = m_storeSize;
    // Raised by hand so that the values making up the tag add no tokens of their own. It is
    // lowered again before Serialize, whose values must appear in the trace one by one.
    ++m_traceDepth;
    quint32 index = 0;
    if (!object) {
        tag.kind = ArchiveToken::null;
        *this << nullTag;
    } else if (const auto found = m_storeMap.constFind(object); found != m_storeMap.constEnd()) {
        tag.kind = ArchiveToken::reference;
        index = *found;
        WriteObjectReference(index);
    } else {
        tag.kind = ArchiveToken::newObject;
        tag.runtimeClass = object->GetRuntimeClass();
        try {
            index = WriteNewObjectTag(tag.runtimeClass);
        } catch (...) {
            --m_traceDepth;
            throw;
        }
        // Mapped before its data, so objects inside it can refer back to it.
        m_storeMap.insert(object, index);
    }
    --m_traceDepth;
    tag.to = m_storeSize;
    tag.index = index;
    if (m_trace && m_traceDepth == 0)
        m_trace->AddObject(tag);
    // A null or a reference is complete with its tag; no record follows.
    if (tag.kind != ArchiveToken::newObject)
        return;
    // Serialize serves both directions and so is not const; the cast lets a const object be stored
    // through it.
    const_cast<CObject*>(object)->Serialize(*this);
    // The same condition as for AddObject, so an object inside a larger value gets neither its tag
    // token nor an end token.
    if (m_trace && m_traceDepth == 0)
        m_trace->End();
}

// The class takes its index before the object. The first object of a new class gets 2 after its
// class got 1; a second one of that class writes 0x8001 and gets 3. ReadObject numbers in the same
// order, and swapping the steps would shift every later reference.
quint32 CArchive::WriteNewObjectTag(const CRuntimeClass* runtimeClass) {
    WriteClass(runtimeClass);
    if (m_mapCount >= maxMapCount)
        throw CArchiveException(CArchiveException::generic,
                                QStringLiteral("too many objects for one archive"));
    return m_mapCount++;
}

void CArchive::WriteObjectReference(quint32 index) {
    if (index < bigObjectTag) {
        *this << WORD(index);
    } else {
        *this << bigObjectTag << DWORD(index);
    }
}

void CArchive::SetTrace(ArchiveTrace* trace) {
    // Tokens hold positions taken from m_storeSize, which does not advance when storing to a
    // device. Passing null is accepted in any mode and ends the tracing.
    if (trace && (m_mode != store || !m_storeBytes))
        throw CArchiveException(CArchiveException::generic,
                                QStringLiteral("only an archive storing in memory is traced"));
    m_trace = trace;
}

void CArchive::WriteClass(const CRuntimeClass* runtimeClass) {
    if (!canLoadAndStore(runtimeClass))
        throw CArchiveException(
            CArchiveException::badClass,
            QStringLiteral("class %1 is not serialisable").arg(runtimeClass->ClassName()));
    if (const auto found = m_storeMap.constFind(runtimeClass); found != m_storeMap.constEnd()) {
        const quint32 index = *found;
        // Class index 1 becomes 0x8001. Index 0x7FFF would give 0xFFFF, the new class tag, and so
        // takes the 32-bit form.
        if (index < bigObjectTag) {
            *this << WORD(classTag | index);
        } else {
            *this << bigObjectTag << DWORD(bigClassTag | index);
        }
        return;
    }
    // The name is stored without its terminating null, so its length has to come first.
    const qint64 nameLength = qint64(std::strlen(runtimeClass->m_lpszClassName));
    *this << newClassTag << WORD(runtimeClass->m_wSchema) << WORD(nameLength);
    Write(runtimeClass->m_lpszClassName, nameLength);
    if (m_mapCount >= maxMapCount)
        throw CArchiveException(CArchiveException::generic,
                                QStringLiteral("too many classes and objects for one archive"));
    m_storeMap.insert(runtimeClass, m_mapCount++);
}

// Drops the created flag, so the caller cannot tell a new object it owns from one returned by a
// back-reference.
CObject* CArchive::ReadObject(const CRuntimeClass* expected) {
    bool created = false;
    return ReadObject(expected, created);
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected, bool& created) {
    created = false;
    // Tested before the tag is read, so at depth 256 even a null or a back-reference is refused.
    if (m_depth >= maxNesting)
        Fail(CArchiveException::generic,
             QStringLiteral("objects nested more than %1 deep").arg(maxNesting));
    quint32 objectTag = 0;
    const CRuntimeClass* runtimeClass = ReadClass(expected, &objectTag);
    if (!runtimeClass) {
        if (objectTag == nullTag)
            return nullptr;
        // The index may lie past the table, name a class, or name an entry cleared after a
        // failure; in each case there is no object to return.
        if (objectTag >= m_loadArray.size() || !m_loadArray[objectTag].object)
            Fail(CArchiveException::badIndex,
                 QStringLiteral("tag %1 names no object read before").arg(objectTag));
        CObject* object = m_loadArray[objectTag].object;
        if (expected && !object->IsKindOf(expected))
            Fail(CArchiveException::badClass,
                 QStringLiteral("object %1 is a %2, not a %3")
                     .arg(objectTag)
                     .arg(object->GetRuntimeClass()->ClassName(), expected->ClassName()));
        return object;
    }

    // Held by the unique_ptr until its record is read, so an exception deletes it. ReadClass
    // checked the registered class; this checks the object that was really created.
    std::unique_ptr<CObject> object(runtimeClass->CreateObject());
    if (!object || (expected && !object->IsKindOf(expected)))
        Fail(CArchiveException::badClass,
             QStringLiteral("class %1 does not create a %2")
                 .arg(runtimeClass->ClassName(),
                      expected ? expected->ClassName() : runtimeClass->ClassName()));
    const std::size_t index = m_loadArray.size();
    // Mapped before its data, so objects inside it can refer back to it.
    MapLoaded(runtimeClass, object.get());
    ++m_depth;
    try {
        object->Serialize(*this);
    } catch (...) {
        --m_depth;
        // Serialize may throw something that did not come through Fail, so the flag is set here as
        // well.
        m_failed = true;
        // Everything read inside the failed object is deleted with it or
        // already was; no later tag may reach it.
        std::fill(m_loadArray.begin() + std::ptrdiff_t(index), m_loadArray.end(), LoadEntry{});
        throw;
    }
    --m_depth;
    // Set last, so created stays false on every path that throws or returns an earlier object.
    created = true;
    return object.release();
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* expected, quint32* objectTag) {
    WORD shortTag = 0;
    *this >> shortTag;
    quint32 tag = 0;
    if (shortTag == bigObjectTag) {
        *this >> tag;
    } else {
        // Widens a short tag to the 32-bit layout by moving the class bit from bit 15 to bit 31:
        // 0x8001 becomes 0x80000001 and 0x0005 stays 5. The rest of the method then handles one
        // layout.
        tag = (quint32(shortTag & classTag) << 16) | (shortTag & ~classTag);
    }
    if (!(tag & bigClassTag)) {
        *objectTag = tag;
        return nullptr;
    }

    const CRuntimeClass* runtimeClass = nullptr;
    // The short tag is compared, since the widened one no longer tells a new class from index
    // 0x7FFF.
    if (shortTag == newClassTag) {
        WORD schema = 0;
        WORD nameLength = 0;
        *this >> schema >> nameLength;
        if (nameLength > BytesRemaining())
            Fail(CArchiveException::badLength,
                 QStringLiteral("a class name of %1 characters is longer than the %2 bytes "
                                "that remain")
                     .arg(nameLength)
                     .arg(BytesRemaining()));
        QByteArray name(nameLength, Qt::Uninitialized);
        Read(name.data(), nameLength);
        const QString className = QString::fromLatin1(name);
        runtimeClass = CRuntimeClass::FromName(className);
        if (!runtimeClass)
            Fail(CArchiveException::badClass, QStringLiteral("unknown class %1").arg(className));
        if (!canLoadAndStore(runtimeClass))
            Fail(CArchiveException::badClass,
                 QStringLiteral("class %1 is not serialisable").arg(className));
        // The schema must match exactly; an older or newer one is refused, not converted.
        if (runtimeClass->m_wSchema != schema)
            Fail(CArchiveException::badSchema,
                 QStringLiteral("class %1 is stored with schema %2, this program reads schema %3")
                     .arg(className)
                     .arg(schema)
                     .arg(runtimeClass->m_wSchema));
        // A null object marks the entry as a class. It is added before ReadObject adds the object,
        // in step with WriteClass.
        MapLoaded(runtimeClass, nullptr);
    } else {
        const quint32 index = tag & ~bigClassTag;
        if (index >= m_loadArray.size() || !m_loadArray[index].runtimeClass ||
            m_loadArray[index].object)
            Fail(CArchiveException::badIndex,
                 QStringLiteral("tag %1 names no class read before").arg(index));
        runtimeClass = m_loadArray[index].runtimeClass;
    }
    // Applies to new and known classes alike, and comes before the object is created, so an
    // unexpected class is never instantiated.
    if (expected && !runtimeClass->IsDerivedFrom(expected))
        Fail(CArchiveException::badClass,
             QStringLiteral("found class %1 where a %2 belongs")
                 .arg(runtimeClass->ClassName(), expected->ClassName()));
    return runtimeClass;
}

// Keeps m_mapCount equal to the size of m_loadArray; ReadObject relies on the entry landing at the
// size it noted just before. The pointer is stored without ownership.
void CArchive::MapLoaded(const CRuntimeClass* runtimeClass, CObject* object) {
    if (m_mapCount >= maxMapCount)
        Fail(CArchiveException::generic, QStringLiteral("too many classes and objects"));
    m_loadArray.push_back({runtimeClass, object});
    ++m_mapCount;
}
