// The total station's transfer blocks and PTS point files on arbitrary
// bytes: the first byte chooses the reader (even: a block, odd: a PTS text).
// A block that decodes must encode back to its own digits; a PTS read must
// keep within the text it was given.
#include "fuzztarget.h"
#include "kestrane/drivers/totalstation/scanfilecodec.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

FUZZ_TEST_ONE_INPUT(ScanFileFuzz) {
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] % 2 == 0) {
        const QString text = QString::fromLatin1(rest);
        QByteArray bytes;
        if (ScanFileCodec::DecodeHexBlock(text, bytes) &&
            bytes.toHex().toUpper() != text.toLatin1().toUpper())
            std::abort();
        return 0;
    }
    QList<ScanFileCodec::PtsPoint> points;
    ScanFileCodec::ReadPts(rest, QStringLiteral("/*'&"), points);
    if (points.size() > rest.count('\n') + 1)
        std::abort();
    for (const ScanFileCodec::PtsPoint& point : points) {
        const int grey = ScanFileCodec::GreyOfIntensity(point.intensity);
        if (grey < 0 || grey > 255)
            std::abort();
    }
    return 0;
}
