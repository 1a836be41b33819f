/*
 * Turns the station's hexadecimal blocks into bytes and PTS text into points, and maps intensities
 * to grey. The functions share no state, and both readers clear their output first, so nothing
 * from an earlier call survives.
 */
#include "kestrane/drivers/totalstation/scanfilecodec.h"

#include <QStringList>
#include <algorithm>

namespace ScanFileCodec {

namespace {

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool IsComment(const QByteArray& line, const QString& commentCharacters) {
    for (const QChar c : commentCharacters)
        if (line.contains(char(c.unicode())))
            return true;
    return false;
}

} // namespace

bool DecodeHexBlock(const QString& text, QByteArray& bytes) {
    bytes.clear();
    if (text.size() % 2 != 0)
        return false;
    // Decoding goes to a local array, so a bad digit halfway leaves the caller's bytes empty
    // instead of partly filled. Empty text succeeds with no bytes.
    QByteArray decoded;
    decoded.reserve(text.size() / 2);
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        // For example "4F" gives 4 * 16 + 15 = 79.
        decoded.append(char(high * 16 + low));
    }
    bytes = decoded;
    return true;
}

bool ReadPts(const QByteArray& text, const QString& commentCharacters, QList<PtsPoint>& points) {
    points.clear();
    bool haveCount = false;
    qsizetype expected = 0;
    int intensity = 0;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || IsComment(line, commentCharacters))
            continue;
        if (!haveCount) {
            haveCount = true;
            bool ok = false;
            expected = line.toLongLong(&ok);
            // No point count equals -1, so an unreadable header makes the result false, though the
            // points are still collected.
            if (!ok)
                expected = -1;
            continue;
        }
        const QList<QByteArray> tokens = line.simplified().split(' ');
        // Lines that are too short or have a bad coordinate are dropped without an error of their
        // own; they show up only as a count below the header's.
        if (tokens.size() < 3)
            continue;
        PtsPoint point;
        bool okX = false;
        bool okY = false;
        bool okZ = false;
        point.x = tokens[0].toDouble(&okX);
        point.y = tokens[1].toDouble(&okY);
        point.z = tokens[2].toDouble(&okZ);
        if (!okX || !okY || !okZ)
            continue;
        if (tokens.size() > 3) {
            bool ok = false;
            const int read = tokens[3].toInt(&ok);
            // An unreadable intensity counts as missing: the last good one stays, or 0 before the
            // first.
            if (ok)
                intensity = read;
        }
        point.intensity = intensity;
        points.append(point);
    }
    return !points.isEmpty() && points.size() == expected;
}

int GreyOfIntensity(int intensity) {
    // Maps -2048 to 0.5 and 2047 to 255.5; the 0.5 makes the cut to int round to nearest, and the
    // clamp holds the top at 255. Intensity 0 gives 128.03, so 128.
    const double grey = (double(intensity) + 2048.0) * 255.0 / 4095.0 + 0.5;
    return int(std::clamp(grey, 0.0, 255.0));
}

} // namespace ScanFileCodec
