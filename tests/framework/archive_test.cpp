/*
 * Pins down the byte format of CArchive and how it fails. Expected bytes are spelled out in hex,
 * compared with what storing yields and then read back until nothing remains. The failure tests
 * feed cut or forged bytes and compare the exception's cause; those that build objects also check
 * that LiveCount::live is back at 0, so a failed read has left no object behind. The tests near
 * the end hold the in-memory archive against the same writes through a device.
 */
#include "archive_test_support.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using Cause = CArchiveException::Cause;

// Each UTF-16 code unit low byte first.
QByteArray Utf16Le(const QString& text) {
    // Masks and shifts the value instead of copying memory, so the expected bytes do not depend on
    // the machine's byte order.
    QByteArray bytes;
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

// The size must not be below the present length, as the difference becomes the number of zeros: 10
// bytes padded to 30 get 20.
QByteArray PaddedTo(QByteArray bytes, qsizetype size) {
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// Hides the value's type behind two functions so that cases of different types fit in one array.
struct PrimitiveCase {
    const char* name;
    std::function<void(CArchive&)> store;
    QByteArray bytes;
    std::function<bool(CArchive&)> loadsBack;
};

// T is deduced from the argument and decides which operator runs and how many bytes result. That
// is why the cases spell out casts: std::int16_t(-2) is written as fe ff, while a plain -2 would
// be an int of four bytes.
template <class T> PrimitiveCase Primitive(const char* name, T value, const char* hex) {
    return {name, [value](CArchive& ar) { ar << value; }, Hex(hex),
            [value](CArchive& ar) {
                T read{};
                ar >> read;
                return read == value;
            }};
}

TEST(Archive, PrimitivesAreLittleEndianAndReadBack) {
    const PrimitiveCase cases[] = {
        Primitive("byte", BYTE(0xAB), "ab"),
        Primitive("word", WORD(0x1234), "3412"),
        Primitive("int16", std::int16_t(-2), "feff"),
        Primitive("int32", std::int32_t(-123456789), "eb32a4f8"),
        Primitive("uint32", std::uint32_t(0xDEADBEEF), "efbeadde"),
        Primitive("int64", std::int64_t(-2), "feffffffffffffff"),
        Primitive("uint64", std::uint64_t(0x0102030405060708), "0807060504030201"),
        Primitive("float", 1.5f, "0000c03f"),
        Primitive("double", 2.5, "0000000000000440"),
        Primitive("double fraction", 0.01905, "fd87f4dbd781933f"),
        Primitive("true", true, "01"),
        Primitive("false", false, "00"),
    };
    // The bytes are checked before they are read back, since a matching mistake in writing and
    // reading would pass a round trip. Nothing remaining afterwards shows that the read took
    // exactly the width written.
    for (const PrimitiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = StoreBytes(c.store);
        EXPECT_EQ(bytes.toHex(), c.bytes.toHex());
        Loader loader(bytes);
        EXPECT_TRUE(c.loadsBack(loader.ar()));
        EXPECT_EQ(loader.Remaining(), 0);
    }
}

TEST(Archive, AnyNonZeroByteReadsAsTrue) {
    Loader loader(Hex("02 ff 00"));
    // Each variable starts at the opposite of the value expected, so a read that stored nothing
    // would be noticed.
    bool a = false, b = false, c = true;
    loader.ar() >> a >> b >> c;
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
    EXPECT_FALSE(c);
}

// After the mark FF FE FF a length up to 254 is one byte. From 255 on it is FF and a WORD, and
// from 65534 on FF, FFFF and a DWORD. 65534 cannot use the WORD form because FF followed by the
// WORD 0xFFFE is the mark itself.
TEST(Archive, StringLengthFormsAreExact) {
    struct Case {
        qsizetype length;
        const char* prefix;
    };
    const Case cases[] = {
        {0, "fffeff 00"},
        {254, "fffeff fe"},
        {255, "fffeff ff ff00"},
        {65533, "fffeff ff fdff"},
        {65534, "fffeff ff ffff feff0000"},
        {70000, "fffeff ff ffff 70110100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        QString text;
        // The remainder keeps each unit at or below 0x20 + 0xCFFF = 0xD01F, under the surrogates
        // that begin at 0xD800. The factor varies both bytes of the units, so swapped or lost
        // bytes would show.
        for (qsizetype i = 0; i < c.length; ++i)
            text.append(QChar(char16_t(0x20 + (i * 7919) % 0xD000)));
        const QByteArray prefix = Hex(c.prefix);
        const QByteArray bytes = StoreBytes([&](CArchive& ar) { ar << text; });
        ASSERT_EQ(bytes.size(), prefix.size() + 2 * c.length);
        EXPECT_EQ(bytes.left(prefix.size()).toHex(), prefix.toHex());
        // Compared inside EXPECT_TRUE so that a mismatch does not print a text of up to 70000
        // characters.
        EXPECT_TRUE(bytes.mid(prefix.size()) == Utf16Le(text));

        Loader loader(bytes);
        QString read;
        loader.ar() >> read;
        EXPECT_TRUE(read == text);
        EXPECT_EQ(loader.Remaining(), 0);
    }
}

TEST(Archive, ReadsEightBitStringsAndEveryLengthForm) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    // Without the mark each character is one byte, and the length grows the same way: a byte, FF
    // and a WORD (00 01 is 256), then FF FFFF and a DWORD (00 00 01 00 is 65536). The last case
    // goes one step further: a DWORD of FFFFFFFF announces a 64-bit length, here 2.
    const Case cases[] = {
        {"empty", Hex("00"), QString()},
        {"ascii", Hex("05 48656c6c6f"), QStringLiteral("Hello")},
        {"latin-1", Hex("04 e9e0fcff"), QStringLiteral("\u00e9\u00e0\u00fc\u00ff")},
        {"word length", Hex("ff 0001") + QByteArray(256, 'x'), QString(256, QLatin1Char('x'))},
        {"dword length", Hex("ff ffff 00000100") + QByteArray(65536, 'y'),
         QString(65536, QLatin1Char('y'))},
        {"unicode, 64-bit length", Hex("fffeff ff ffff ffffffff 0200000000000000 41004200"),
         QStringLiteral("AB")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loader loader(c.bytes);
        // Starts with a text so that the empty case proves the read replaces the old value instead
        // of leaving it.
        QString read = QStringLiteral("previous");
        loader.ar() >> read;
        EXPECT_EQ(read, c.text);
        EXPECT_EQ(loader.Remaining(), 0);
    }
}

// Without the Unicode mark a string is the system's single-byte code page,
// Windows-1252: 0x80 to 0x9F differ from Latin-1, the rest does not.
TEST(Archive, EightBitStringsAreWindows1252) {
    struct Case {
        BYTE byte;
        char16_t character;
    };
    // The five bytes 81, 8D, 8F, 90 and 9D have no character in Windows-1252 and are expected to
    // come through as the code point of the same number. 7F, A0 and FF check the borders of the
    // special range.
    const Case cases[] = {
        {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E},
        {0x85, 0x2026}, {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030},
        {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D},
        {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C},
        {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC},
        {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0x009D},
        {0x9E, 0x017E}, {0x9F, 0x0178}, {0x7F, 0x007F}, {0xA0, 0x00A0}, {0xFF, 0x00FF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        // The first byte is the length, 1, and the second is the character under test.
        Loader loader(QByteArray(1, char(1)) + QByteArray(1, char(c.byte)));
        QString read;
        loader.ar() >> read;
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read[0].unicode(), c.character);
    }

    // Length 7, then the seven bytes of "123,45" and 80, the euro sign.
    Loader euro(Hex("07 3132332c343580"));
    QString price;
    euro.ar() >> price;
    EXPECT_EQ(price, QStringLiteral("123,45\u20ac"));
    EXPECT_EQ(euro.Remaining(), 0);
}

// Writing always sets the Unicode mark, so what was read without it is
// written back with it and reads the same again.
TEST(Archive, AnEightBitStringIsWrittenBackWithTheMark) {
    // Three bytes come in: the length 2, then 80 and 41. Eight go out: the mark, the length 2, and
    // the units 20AC and 0041 low byte first.
    Loader loader(Hex("02 8041"));
    QString read;
    loader.ar() >> read;
    const QByteArray bytes = StoreBytes([&](CArchive& ar) { ar << read; });
    EXPECT_EQ(bytes.toHex(), Hex("fffeff02 ac204100").toHex());
}

// The length counts UTF-16 code units, not visible characters: the last symbol lies beyond U+FFFF
// and counts as two.
TEST(Archive, NonAsciiStringRoundTripsInCodeUnits) {
    const QString text = QString::fromUtf8("\u00d8 25,4 mm \u2014 \u00b5m \u6d4b\u91cf \U0001F600");
    const QByteArray bytes = StoreBytes([&](CArchive& ar) { ar << text; });
    // Below 255 the length is the single byte after the mark. The checks below rely on that when
    // they take byte 3 as the length and byte 4 as the start of the text.
    ASSERT_LT(text.size(), 255);
    EXPECT_EQ(bytes.left(3).toHex(), Hex("fffeff").toHex());
    EXPECT_EQ(BYTE(bytes[3]), text.size());
    EXPECT_TRUE(bytes.mid(4) == Utf16Le(text));
    Loader loader(bytes);
    QString read;
    loader.ar() >> read;
    EXPECT_EQ(read, text);
}

TEST(Archive, AUnicodeStringIsMeasuredInCharactersAgainstTheCharactersTheBytesHold) {
    // Five characters, ten bytes: they fit exactly, and one byte fewer holds
    // only four.
    const QString text = QString::fromUtf8("\u03a9m\u00e9ga");
    const QByteArray bytes = StoreBytes([&](CArchive& ar) { ar << text; });
    ASSERT_EQ(bytes.size(), 4 + 10);
    Loader whole(bytes);
    QString read;
    whole.ar() >> read;
    EXPECT_EQ(read, text);

    // 13 of the 14 bytes are left. Mark and length take 4, and the other 9 hold 9 / 2 = 4 whole
    // units, one fewer than the 5 claimed.
    Loader cut(bytes.chopped(1));
    try {
        cut.ar() >> read;
        FAIL() << "a string longer than its data was read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badLength);
        EXPECT_EQ(e.Reason(), QStringLiteral("a string of 5 characters is longer than the 4 that "
                                             "the 9 bytes remaining can hold"));
    }
}

// The count is a WORD, 03 00, and each string follows in its own full form with mark and length.
// An empty string thus still takes four bytes.
TEST(Archive, StringListIsCountThenStrings) {
    QStringList strings{QString(), QStringLiteral("Alpha"), QStringLiteral("\u03a9")};
    const QByteArray bytes = StoreBytes([&](CArchive& ar) { ar.SerializeStrings(strings); });
    EXPECT_EQ(bytes.toHex(),
              Hex("0300 fffeff00 fffeff05 41006c00700068006100 fffeff01 a903").toHex());

    Loader loader(bytes);
    // The list already holds an entry, so a read that appended instead of replacing would give
    // four strings.
    QStringList read{QStringLiteral("held before")};
    loader.ar().SerializeStrings(read);
    EXPECT_EQ(read, strings);
    EXPECT_EQ(loader.Remaining(), 0);
}

// Counts up to 0xFFFE are a WORD; from 0xFFFF on the WORD FFFF is followed by a DWORD. Unlike a
// string length, 0xFFFE needs no longer form here.
TEST(Archive, CountForms) {
    struct Case {
        quint32 count;
        const char* bytes;
    };
    const Case cases[] = {
        {0, "0000"}, {0xFFFE, "feff"}, {0xFFFF, "ffff ffff0000"}, {70000, "ffff 70110100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const QByteArray bytes = StoreBytes([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(bytes.toHex(), Hex(c.bytes).toHex());
        // ReadCount(1) refuses a count larger than the bytes left, so one zero byte is supplied
        // for each element claimed.
        Loader loader(bytes + QByteArray(qsizetype(c.count), '\0'));
        EXPECT_EQ(loader.ar().ReadCount(1), c.count);
    }
}

TEST(Archive, CountIsBoundedByBytesPerElement) {
    // The count is 3 with five bytes after it. At two bytes each the elements need 6 and are
    // refused; at one byte each they need 3 and pass.
    const QByteArray bytes = Hex("0300") + QByteArray(5, '\0');
    EXPECT_EQ(LoadError(bytes, [](CArchive& ar) { ar.ReadCount(2); }),
              CArchiveException::badLength);
    Loader loader(bytes);
    EXPECT_EQ(loader.ar().ReadCount(1), 3u);
}

// A claimed length has to be held against the bytes left before room is made for it. The DWORD 00
// 28 6b ee is 4,000,000,000. The 64-bit length is 2 to the power of 62, which at two bytes per
// character no longer fits a signed 64-bit size.
TEST(Archive, HugeClaimsInSmallArchivesAreRefusedAtOnce) {
    struct Case {
        const char* name;
        const char* head;
        std::function<void(CArchive&)> read;
    };
    const auto readString = [](CArchive& ar) {
        QString s;
        ar >> s;
    };
    const Case cases[] = {
        {"unicode string, 4e9 characters", "fffeff ff ffff 00286bee", readString},
        {"unicode string, 64-bit length", "fffeff ff ffff ffffffff 0000000000000040", readString},
        {"8-bit string, 4e9 characters", "ff ffff 00286bee", readString},
        {"count", "ffff 00286bee", [](CArchive& ar) { ar.ReadCount(1); }},
        {"string list", "ffff 00286bee",
         [](CArchive& ar) {
             QStringList strings;
             ar.SerializeStrings(strings);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The zeros make sure that the length field itself can be read in full, so the refusal is
        // about the claim and not about a missing field.
        const QByteArray bytes = PaddedTo(Hex(c.head), 30);
        EXPECT_EQ(LoadError(bytes, c.read), CArchiveException::badLength);
    }
}

TEST(Archive, ObjectsCarryClassTagsAndBackReferences) {
    ArchiveTestPoint first(7, QStringLiteral("a"));
    ArchiveTestLabel label(QStringLiteral("x"));
    ArchiveTestPoint second(8, QString());
    // Classes and objects share one numbering in order of first appearance: the point class is 1,
    // first is 2, the label class 3, label 4 and second 5. Writing a pointer with << gives the
    // same record form as WriteObject.
    const QByteArray bytes = StoreBytes([&](CArchive& ar) {
        ar.WriteObject(&first);
        ar << &label;
        ar.WriteObject(&second);
        ar.WriteObject(&first);
        ar.WriteObject(nullptr);
    });
    // The third object names its class as 0x8001, which is index 1 with the top bit set to mark a
    // class. Then 0x0002 refers back to first, and 0x0000 is the null pointer.
    const QByteArray expected =
        RecordBytes::NewClass("ArchiveTestPoint", 1) + Hex("07000000 fffeff01 6100") +
        RecordBytes::NewClass("ArchiveTestLabel", 0) + Hex("fffeff01 7800") +
        Hex("0180 08000000 fffeff00") + Hex("0200") + Hex("0000");
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    Loader loader(bytes);
    CArchive& ar = loader.ar();
    bool created = false;
    std::unique_ptr<ArchiveTestPoint> a(ar.ReadObjectAs<ArchiveTestPoint>());
    std::unique_ptr<CObject> l(ar.ReadObject(RUNTIME_CLASS(ArchiveTestLabel), created));
    EXPECT_TRUE(created);
    std::unique_ptr<ArchiveTestPoint> b(ar.ReadObjectAs<ArchiveTestPoint>());
    // A back-reference yields the object already read, which the pointer a still owns. It is
    // therefore compared and not put into a second unique_ptr, and created says that nothing new
    // was made.
    EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(ArchiveTestPoint), created), a.get());
    EXPECT_FALSE(created);
    EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(CObject)), nullptr);
    EXPECT_EQ(loader.Remaining(), 0);

    EXPECT_EQ(a->m_value, 7);
    EXPECT_EQ(a->m_label, QStringLiteral("a"));
    EXPECT_EQ(static_cast<ArchiveTestLabel*>(l.get())->m_text, QStringLiteral("x"));
    EXPECT_EQ(b->m_value, 8);
}

TEST(Archive, DerivedClassIsAcceptedWhereItsBaseIsExpected) {
    ArchiveTestSpecialPoint special;
    special.m_value = 3;
    special.m_weight = 0.5;
    // The record names the class of the object itself, so reading by the base class still creates
    // the derived one, with its extra member filled.
    Loader loader(StoreBytes([&](CArchive& ar) { ar.WriteObject(&special); }));
    std::unique_ptr<ArchiveTestPoint> read(loader.ar().ReadObjectAs<ArchiveTestPoint>());
    auto* asSpecial = DYNAMIC_DOWNCAST(ArchiveTestSpecialPoint, read.get());
    ASSERT_NE(asSpecial, nullptr);
    EXPECT_EQ(asSpecial->m_value, 3);
    EXPECT_EQ(asSpecial->m_weight, 0.5);
}

TEST(Archive, BadTagsAndClassesAreRefused) {
    // When read first, this record gives its class index 1 and its object index 2. The later cases
    // misuse these numbers: the tag 0x0001 names a class where an object is due, and 0x8002 names
    // an object as a class.
    const QByteArray labelRecord = RecordBytes::NewClass("ArchiveTestLabel", 0) + Hex("fffeff00");
    struct Case {
        const char* name;
        QByteArray bytes;
        int objectsBefore; // read first, expecting any class
        const CRuntimeClass* expected;
        Cause cause;
    };
    // Each case breaks one thing. In the big forms the WORD 7FFF is followed by a DWORD whose top
    // bit marks a class, so 05 00 00 80 is class 5 and 05 00 00 00 is object 5. The overlong name
    // claims 255 bytes where two follow.
    const Case cases[] = {
        {"no data", QByteArray(), 0, RUNTIME_CLASS(CObject), CArchiveException::endOfFile},
        {"unknown class", RecordBytes::NewClass("ArchiveTestNobody", 0) + Hex("fffeff00"), 0,
         RUNTIME_CLASS(CObject), CArchiveException::badClass},
        {"schema differs", RecordBytes::NewClass("ArchiveTestPoint", 7) + Hex("00000000 fffeff00"),
         0, RUNTIME_CLASS(CObject), CArchiveException::badSchema},
        {"class not expected", labelRecord, 0, RUNTIME_CLASS(ArchiveTestPoint),
         CArchiveException::badClass},
        {"class not serialisable", RecordBytes::NewClass("ArchiveTestDynamic", 0xFFFF), 0,
         RUNTIME_CLASS(CObject), CArchiveException::badClass},
        {"class name beyond the data", Hex("ffff 0000 ff00 4142"), 0, RUNTIME_CLASS(CObject),
         CArchiveException::badLength},
        {"class index never read", Hex("0580"), 0, RUNTIME_CLASS(CObject),
         CArchiveException::badIndex},
        {"class index 0", Hex("0080"), 0, RUNTIME_CLASS(CObject), CArchiveException::badIndex},
        {"big class index never read", Hex("ff7f 05000080"), 0, RUNTIME_CLASS(CObject),
         CArchiveException::badIndex},
        {"object index never read", Hex("0500"), 0, RUNTIME_CLASS(CObject),
         CArchiveException::badIndex},
        {"big object index never read", Hex("ff7f 05000000"), 0, RUNTIME_CLASS(CObject),
         CArchiveException::badIndex},
        {"object tag naming a class", labelRecord + Hex("0100"), 1, RUNTIME_CLASS(CObject),
         CArchiveException::badIndex},
        {"class tag naming an object", labelRecord + Hex("0280"), 1, RUNTIME_CLASS(CObject),
         CArchiveException::badIndex},
        {"back-reference not expected", labelRecord + Hex("0200"), 1,
         RUNTIME_CLASS(ArchiveTestPoint), CArchiveException::badClass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the objects read ahead alive while the faulty tag is read, as the last case refers
        // back to one of them.
        std::vector<std::unique_ptr<CObject>> before;
        const auto cause = LoadError(c.bytes, [&](CArchive& ar) {
            for (int i = 0; i < c.objectsBefore; ++i)
                before.emplace_back(ar.ReadObject(RUNTIME_CLASS(CObject)));
            ar.ReadObject(c.expected);
        });
        EXPECT_EQ(cause, c.cause);
        // Shows that the earlier objects loaded well and the exception came from the last read.
        // They are then deleted before the live count is taken, which would otherwise include
        // them.
        EXPECT_EQ(int(before.size()), c.objectsBefore);
        before.clear();
        EXPECT_EQ(LiveCount::live, 0);
    }
}

TEST(Archive, ExceptionNamesItsReason) {
    Loader loader(RecordBytes::NewClass("ArchiveTestNobody", 0));
    try {
        loader.ar().ReadObject(RUNTIME_CLASS(CObject));
        FAIL() << "an unknown class was accepted";
    } catch (const CArchiveException& e) {
        // The name comes from the data and no such class exists here, so the message is the
        // reader's one clue to what was missing.
        EXPECT_TRUE(e.Reason().contains(QStringLiteral("ArchiveTestNobody"))) << e.what();
    }
}

TEST(Archive, ClassThatIsNotSerialisableIsNotWritten) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    ArchiveTestDynamic dynamic;
    try {
        ar.WriteObject(&dynamic);
        FAIL() << "a class without a schema was written";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
    // The class is to be refused before its tag goes out, so that a failed write leaves no half
    // record in the device.
    EXPECT_TRUE(bytes.isEmpty());
}

TEST(Archive, RefusedBytesThrowWriteFailed) {
    // On Linux this device can be opened but refuses each write for lack of space. Unbuffered
    // matters: QFile would otherwise take the bytes into its own buffer and report the failure too
    // late.
    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    CArchive ar(&full, CArchive::store);
    try {
        ar << QStringLiteral("lost");
        FAIL() << "a full device took the bytes";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::writeFailed);
    }
}

// One class offers both operators, so the compiler cannot catch a wrong direction; it has to be
// refused at run time.
TEST(Archive, WrongDirectionIsRefused) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive storing(&buffer, CArchive::store);
    BYTE b = 0;
    EXPECT_THROW(storing >> b, CArchiveException);

    Loader loader(Hex("00"));
    EXPECT_THROW(loader.ar() << BYTE(1), CArchiveException);
}

TEST(Archive, NoReadsAfterAFailure) {
    // Claims five characters with two present. The refusal must leave these two unread, which
    // shows that the length is checked before any character is taken.
    Loader loader(Hex("05 4142"));
    QString s;
    EXPECT_THROW(loader.ar() >> s, CArchiveException);
    EXPECT_EQ(loader.Remaining(), 2);
    // Two bytes are still there, so a plain read could succeed. The cause generic, rather than
    // endOfFile, shows that the earlier failure is what stops it.
    BYTE b = 0;
    try {
        loader.ar() >> b;
        FAIL() << "a failed archive went on reading";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::generic);
    }
}

TEST(Archive, ObjectRefersBackToItselfWhileBeingWritten) {
    auto* root = new ArchiveTestNode(QStringLiteral("root"));
    root->m_children.Add(new ArchiveTestLabel(QStringLiteral("a")));
    // The node becomes its own child. It has its index before its children are written, so the
    // inner mention can be a back-reference instead of endless recursion.
    root->m_children.Add(root);
    const QByteArray bytes = StoreBytes([&](CArchive& ar) { ar.WriteObject(root); });
    // Takes the node out of its own array before the delete, since the array deletes what it holds
    // and would otherwise reach the node again.
    root->m_children.TakeAt(1);
    delete root;

    // The two 02 00 differ in meaning: the first is the number of children, the second the
    // back-reference to index 2, the root. The label's class and the label take 3 and 4.
    EXPECT_EQ(bytes.toHex(),
              (RecordBytes::NewClass("ArchiveTestNode", 0) + Hex("fffeff04 72006f006f007400") +
               Hex("0200") + RecordBytes::NewClass("ArchiveTestLabel", 0) + Hex("fffeff01 6100") +
               Hex("0200"))
                  .toHex());
    // An owning array must not take its own owner: the read fails and the
    // node is deleted once, with the label it already holds.
    EXPECT_EQ(LoadError(bytes, [](CArchive& ar) { ar.ReadObject(RUNTIME_CLASS(CObject)); }),
              CArchiveException::badIndex);
    EXPECT_EQ(LiveCount::live, 0);
}

TEST(Archive, NestingWithoutEndIsRefused) {
    // Builds nodes each holding the next one. The unique_ptr owns the top and each array its
    // child, while node just marks the deepest one so far.
    const auto chain = [](int depth) {
        auto top = std::make_unique<ArchiveTestNode>();
        ArchiveTestNode* node = top.get();
        for (int i = 1; i < depth; ++i) {
            auto* child = new ArchiveTestNode;
            node->m_children.Add(child);
            node = child;
        }
        return StoreBytes([&](CArchive& ar) { ar.WriteObject(top.get()); });
    };
    // 100 levels must load and 1000 must not, so the reader's limit lies between. Without one,
    // forged data could nest until the stack runs out.
    const QByteArray shallow = chain(100);
    Loader loader(shallow);
    std::unique_ptr<CObject> read(loader.ar().ReadObject(RUNTIME_CLASS(ArchiveTestNode)));
    EXPECT_NE(read, nullptr);
    read.reset();

    EXPECT_EQ(
        LoadError(chain(1000), [](CArchive& ar) { ar.ReadObject(RUNTIME_CLASS(ArchiveTestNode)); }),
        CArchiveException::generic);
    EXPECT_EQ(LiveCount::live, 0);
}

// Strings, nested objects with a back-reference and a null, a string list.
QByteArray MixedArchive() {
    // The point goes in at positions 0 and 2, so its second mention is written as a
    // back-reference, and the array has to cope with deleting an object it holds twice.
    ArchiveTestNode root(QStringLiteral("root"));
    auto* point = new ArchiveTestPoint(1, QStringLiteral("\u00e9"));
    root.m_children.Add(point);
    root.m_children.Add(new ArchiveTestLabel(QStringLiteral("x")));
    root.m_children.Add(point);
    root.m_children.Add(nullptr);
    auto* child = new ArchiveTestNode(QStringLiteral("child"));
    child->m_children.Add(new ArchiveTestLabel(QStringLiteral("y")));
    root.m_children.Add(child);
    QStringList strings{QStringLiteral("one"), QStringLiteral("two")};
    return StoreBytes([&](CArchive& ar) {
        ar << QStringLiteral("Kestrane");
        ar.WriteObject(&root);
        ar.SerializeStrings(strings);
        ar << std::int32_t(42);
    });
}

// The order has to mirror the writes in MixedArchive. The results live with the caller, so
// whatever was complete before an exception can still be examined and released there.
void ReadMixed(CArchive& ar, QString& title, std::unique_ptr<ArchiveTestNode>& root,
               QStringList& strings, std::int32_t& tail) {
    ar >> title;
    root.reset(ar.ReadObjectAs<ArchiveTestNode>());
    ar.SerializeStrings(strings);
    ar >> tail;
}

TEST(Archive, MixedArchiveRoundTrips) {
    Loader loader(MixedArchive());
    QString title;
    std::unique_ptr<ArchiveTestNode> root;
    QStringList strings;
    std::int32_t tail = 0;
    ReadMixed(loader.ar(), title, root, strings, tail);
    EXPECT_EQ(loader.Remaining(), 0);

    EXPECT_EQ(title, QStringLiteral("Kestrane"));
    EXPECT_EQ(strings, QStringList({QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(tail, 42);
    ASSERT_EQ(root->m_children.GetSize(), 5);
    const auto* point = DYNAMIC_DOWNCAST(ArchiveTestPoint, root->m_children[0]);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->m_label, QStringLiteral("\u00e9"));
    // Same address, not just equal content: the back-reference must not have made a second point.
    EXPECT_EQ(root->m_children[2], root->m_children[0]);
    EXPECT_EQ(root->m_children[3], nullptr);
    const auto* child = DYNAMIC_DOWNCAST(ArchiveTestNode, root->m_children[4]);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->m_name, QStringLiteral("child"));
    EXPECT_EQ(child->m_children.GetSize(), 1);
    // Deletes the whole tree before counting. A count of 0 also shows that the point held twice
    // was deleted just once.
    root.reset();
    EXPECT_EQ(LiveCount::live, 0);
}

TEST(Archive, TruncationAtEveryOffsetThrowsAndLeaksNothing) {
    const QByteArray bytes = MixedArchive();
    // Runs through every shorter length, from no bytes to all but one. The archive ends with a
    // four-byte number that is always read, so each cut must throw somewhere.
    for (qsizetype size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        QString title;
        std::unique_ptr<ArchiveTestNode> root;
        QStringList strings;
        std::int32_t tail = 0;
        EXPECT_TRUE(LoadError(bytes.left(size), [&](CArchive& ar) {
                        ReadMixed(ar, title, root, strings, tail);
                    }).has_value());
        // If the cut falls behind the objects, the root was read in full and belongs to this test;
        // it must go before the count is taken.
        root.reset();
        EXPECT_EQ(LiveCount::live, 0);
    }
}

TEST(Archive, IndicesFromTheBigFormOn) {
    // Past index 0x7FFF, classes and back-references take a DWORD after 0x7FFF.
    constexpr int labels = 0x8000;
    // The label class takes index 1, so the label at position i has index i + 2 and the last one
    // 0x7FFF + 2 = 0x8001. The point class follows as 0x8002 and the two points as 0x8003 and
    // 0x8004.
    CObArray array;
    for (int i = 0; i < labels; ++i)
        array.Add(new ArchiveTestLabel);
    array.Add(new ArchiveTestPoint(1, QString()));
    array.Add(new ArchiveTestPoint(2, QString()));
    array.Add(array[labels - 1]); // index 0x8001
    array.Add(array[0x7FFD]);     // index 0x7FFF, the first that needs the DWORD
    array.Add(array[0x7FFC]);     // index 0x7FFE
    array.Add(array[0]);          // index 2
    const QByteArray bytes = StoreBytes([&](CArchive& ar) { array.Serialize(ar); });

    // The count is 0x8000 + 6 = 0x8006, still below 0xFFFF and so a plain WORD. The class is
    // described once, with the first label.
    QByteArray expected =
        Hex("0680") + RecordBytes::NewClass("ArchiveTestLabel", 0) + Hex("fffeff00");
    for (int i = 1; i < labels; ++i)
        expected += Hex("0180 fffeff00");
    expected += RecordBytes::NewClass("ArchiveTestPoint", 1) + Hex("01000000 fffeff00");
    // The second point names class 0x8002, which needs the DWORD form. The class mark moves to the
    // DWORD's top bit, giving 0x80008002.
    expected += Hex("ff7f 02800080 02000000 fffeff00");
    // 0x8001 and 0x7FFF are written with the DWORD, the latter because the WORD 7FFF now announces
    // one. 0x7FFE and 2 still fit the short form.
    expected += Hex("ff7f 01800000 ff7f ff7f0000 fe7f 0200");
    EXPECT_TRUE(bytes == expected);

    Loader loader(bytes);
    CObArray read;
    read.Serialize(loader.ar());
    EXPECT_EQ(loader.Remaining(), 0);
    ASSERT_EQ(read.GetSize(), labels + 6);
    EXPECT_EQ(static_cast<ArchiveTestPoint*>(read[labels + 1])->m_value, 2);
    EXPECT_EQ(read[labels + 2], read[labels - 1]);
    EXPECT_EQ(read[labels + 3], read[0x7FFD]);
    EXPECT_EQ(read[labels + 4], read[0x7FFC]);
    EXPECT_EQ(read[labels + 5], read[0]);
}

struct Record {
    QString name;
    QStringList strings;
    std::int32_t value = 0;
};

TEST(Archive, TransactionalLoadKeepsTheLiveObjectWhenLoadingFails) {
    const Record stored{QStringLiteral("new"), {QStringLiteral("a")}, 5};
    const QByteArray bytes = StoreBytes([&](CArchive& ar) {
        // Works on a copy because SerializeStrings serves both directions and takes a list it may
        // change, while stored is const.
        Record r = stored;
        ar << r.name;
        ar.SerializeStrings(r.strings);
        ar << r.value;
    });
    const auto loadFrom = [](const QByteArray& data, Record& live) {
        Loader loader(data);
        // The reads fill a separate record, which takes the place of live once the whole function
        // has run without an exception.
        TransactionalLoad(live, [&](Record& fresh) {
            loader.ar() >> fresh.name;
            loader.ar().SerializeStrings(fresh.strings);
            loader.ar() >> fresh.value;
        });
    };

    Record live{QStringLiteral("old"), {QStringLiteral("x"), QStringLiteral("y")}, 1};
    // One missing byte breaks the last field, after name and strings have been read. That the old
    // name and both strings are still there shows that nothing was moved over early.
    EXPECT_THROW(loadFrom(bytes.left(bytes.size() - 1), live), CArchiveException);
    EXPECT_EQ(live.name, QStringLiteral("old"));
    EXPECT_EQ(live.strings.size(), 2);
    EXPECT_EQ(live.value, 1);

    loadFrom(bytes, live);
    EXPECT_EQ(live.name, stored.name);
    EXPECT_EQ(live.strings, stored.strings);
    EXPECT_EQ(live.value, 5);
}

// The same writes through a device and in memory, each case read back from
// memory to its last byte.
TEST(Archive, InMemoryArchiveKeepsTheDeviceBytes) {
    struct Case {
        const char* name;
        std::function<void(CArchive&)> store;
        std::function<void(CArchive&)> load;
    };
    QString longText;
    for (int i = 0; i < 70000; ++i)
        longText.append(QChar(char16_t(0x20 + (i * 7919) % 0xD000)));
    // Builds a fresh tree for each store. The same function runs once for the device and once for
    // memory, and the trees must be alike for the bytes to match.
    const auto node = [] {
        auto root = std::make_unique<ArchiveTestNode>(QStringLiteral("root"));
        auto* shared = new ArchiveTestPoint(7, QStringLiteral("shared"));
        root->m_children.Add(shared);
        root->m_children.Add(new ArchiveTestSpecialPoint);
        root->m_children.Add(new ArchiveTestLabel(QStringLiteral("\u00e9t\u00e9")));
        return root;
    };
    const Case cases[] = {
        {"every number",
         [](CArchive& ar) {
             ar << BYTE(0xAB) << WORD(0x1234) << std::int16_t(-2) << std::int32_t(-123456789)
                << std::uint32_t(0xDEADBEEF) << std::int64_t(-2)
                << std::uint64_t(0x0102030405060708) << 1.5f << 0.01905 << true << false;
         },
         [](CArchive& ar) {
             BYTE b = 0;
             WORD w = 0;
             std::int16_t i16 = 0;
             std::int32_t i32 = 0;
             std::uint32_t u32 = 0;
             std::int64_t i64 = 0;
             std::uint64_t u64 = 0;
             float f = 0;
             double d = 0;
             bool yes = false, no = true;
             ar >> b >> w >> i16 >> i32 >> u32 >> i64 >> u64 >> f >> d >> yes >> no;
             EXPECT_EQ(b, 0xAB);
             EXPECT_EQ(w, 0x1234);
             EXPECT_EQ(i16, -2);
             EXPECT_EQ(i32, -123456789);
             EXPECT_EQ(u32, 0xDEADBEEF);
             EXPECT_EQ(i64, -2);
             EXPECT_EQ(u64, 0x0102030405060708u);
             EXPECT_EQ(f, 1.5f);
             EXPECT_EQ(d, 0.01905);
             EXPECT_TRUE(yes);
             EXPECT_FALSE(no);
         }},
        {"strings and counts",
         [&](CArchive& ar) {
             ar << QString() << QStringLiteral("Hello") << longText;
             ar.WriteCount(3);
             ar.WriteCount(70000);
         },
         [&](CArchive& ar) {
             QString empty, hello, text;
             ar >> empty >> hello >> text;
             EXPECT_TRUE(empty.isEmpty());
             EXPECT_EQ(hello, QStringLiteral("Hello"));
             EXPECT_TRUE(text == longText);
             EXPECT_EQ(ar.ReadCount(), 3u);
             // The count 70000 is read as its two parts, the WORD 0xFFFF and the DWORD. No
             // elements follow it, and ReadCount would hold it against the bytes left.
             WORD escape = 0;
             std::uint32_t count = 0;
             ar >> escape >> count;
             EXPECT_EQ(escape, 0xFFFF);
             EXPECT_EQ(count, 70000u);
         }},
        {"objects, classes and a back-reference",
         [&](CArchive& ar) {
             const auto root = node();
             ar.WriteObject(root.get());
             ar.WriteObject(root->m_children[0]);
             ar.WriteObject(nullptr);
         },
         [](CArchive& ar) {
             std::unique_ptr<ArchiveTestNode> root(ar.ReadObjectAs<ArchiveTestNode>());
             ASSERT_TRUE(root);
             ASSERT_EQ(root->m_children.GetSize(), 3);
             // The object read here is the root's first child and stays owned by the root, so it
             // is compared but not kept.
             EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(CObject)), root->m_children[0]);
             EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(CObject)), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray viaDevice = StoreBytes(c.store);
        // The array is not empty at the start: the archive has to append behind these four bytes
        // and leave them as they are.
        QByteArray inMemory("head");
        {
            CArchive ar(&inMemory);
            c.store(ar);
            ar.Flush();
        }
        ASSERT_TRUE(inMemory.startsWith("head"));
        EXPECT_TRUE(inMemory.mid(4) == viaDevice);

        // The braces matter, as with parentheses this line would declare a function. The archive
        // reads through a view, so viaDevice must outlive it.
        CArchive ar{QByteArrayView(viaDevice)};
        c.load(ar);
        EXPECT_EQ(ar.BytesRemaining(), 0);
    }
    // The trees of both stores and the tree read back have all gone by now, so anything left would
    // be a leak.
    EXPECT_EQ(LiveCount::live, 0);
}

// Memory that ends inside a value fails as a device does, and the archive
// reads nothing after it.
TEST(Archive, InMemoryArchiveEndsInsideAValue) {
    // A complete WORD, then three of the four bytes an int32 needs.
    const QByteArray bytes = Hex("3412 eb32a4");
    CArchive ar{QByteArrayView(bytes)};
    WORD w = 0;
    ar >> w;
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(ar.BytesRemaining(), 3);
    // The exception is expected to tell how much there was, "3 of 4", and to mark the archive as
    // failed. That is why the single byte asked for next is refused with generic.
    std::int32_t i = 0;
    try {
        ar >> i;
        FAIL() << "a value was read past the end";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, Cause::endOfFile);
        EXPECT_TRUE(e.Reason().contains(QStringLiteral("3 of 4"))) << e.what();
    }
    BYTE b = 0;
    try {
        ar >> b;
        FAIL() << "a failed archive went on reading";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, Cause::generic);
    }
    EXPECT_THROW(ar << BYTE(1), CArchiveException);
}

// Doubles written in a row are the bytes of each written in turn, on a
// device and in memory (where the row crosses the room grown ahead), and
// read back either way.
TEST(Archive, DoublesInARowAreEachDoubleInTurn) {
    // 0 checks an empty row, for which the vector's data pointer may be null; 1000 doubles are
    // 8000 bytes, enough to outgrow the room first made in memory.
    for (const int count : {0, 1, 12, 1000}) {
        SCOPED_TRACE(count);
        std::vector<double> values;
        // Odd positions give negative fractions and even ones very large values, such as -0.01905
        // at 1 and 1e300 at 0, so neither sign nor exponent bytes can be mixed up unnoticed.
        for (int i = 0; i < count; ++i)
            values.push_back(i % 2 ? -0.01905 * i : 1e300 / (i + 1));
        const QByteArray oneByOne = StoreBytes([&](CArchive& ar) {
            for (const double v : values)
                ar << v;
        });
        ASSERT_EQ(oneByOne.size(), 8 * count);
        EXPECT_TRUE(StoreBytes([&](CArchive& ar) { ar.WriteDoubles(values.data(), count); }) ==
                    oneByOne);
        QByteArray inMemory("head");
        {
            CArchive ar(&inMemory);
            // The extra byte puts the row at offset 5 of the array, so the doubles are written
            // where they are not aligned.
            ar << BYTE(7);
            ar.WriteDoubles(values.data(), count);
        }
        // No Flush was called, so the end of the archive's life has to leave exactly the bytes
        // written, without any of the room grown ahead.
        EXPECT_TRUE(inMemory == QByteArray("head\x07") + oneByOne);

        std::vector<double> read(std::size_t(count), 0.0);
        CArchive fromMemory{QByteArrayView(oneByOne)};
        fromMemory.ReadDoubles(read.data(), count);
        EXPECT_EQ(read, values);
        EXPECT_EQ(fromMemory.BytesRemaining(), 0);
        std::vector<double> readFromDevice(std::size_t(count), 0.0);
        EXPECT_EQ(LoadBytes(oneByOne,
                            [&](CArchive& ar) { ar.ReadDoubles(readFromDevice.data(), count); }),
                  0);
        EXPECT_EQ(readFromDevice, values);
    }
}

// A row of doubles cut short fails as one value does, and nothing is read
// after it.
TEST(Archive, DoublesInARowCutShortFail) {
    // Holds 1.0, -2.0 and two bytes of a third value: 18 bytes where a row of three needs 24.
    const QByteArray bytes = Hex("000000000000F03F 00000000000000C0 0000");
    double read[3] = {};
    CArchive ar{QByteArrayView(bytes)};
    try {
        ar.ReadDoubles(read, 3);
        FAIL() << "a row was read past the end";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, Cause::endOfFile);
    }
    // Even a row of one is refused now, since the archive has already failed. The device check
    // below uses a fresh archive and must give the same first cause.
    EXPECT_THROW(ar.ReadDoubles(read, 1), CArchiveException);
    EXPECT_EQ(LoadError(bytes, [&](CArchive& device) { device.ReadDoubles(read, 3); }),
              Cause::endOfFile);
}

} // namespace
