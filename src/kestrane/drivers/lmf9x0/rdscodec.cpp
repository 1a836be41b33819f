#include "kestrane/drivers/lmf9x0/rdscodec.h"

namespace RdsCodec {

namespace {

QString Number(double value) {
    return QString::asprintf("%lf", value);
}

} // namespace

std::optional<QString> DecodeResultValue(const QByteArray& chunk) {
    if (chunk.size() < kResultValueOffset)
        return std::nullopt;
    const char* value = chunk.constData() + kResultValueOffset;
    const qsizetype room = chunk.size() - kResultValueOffset;
    switch (qFromLittleEndian<quint32>(chunk.constData())) {
    case 1: {
        for (qsizetype at = 0; at + 1 < room; at += 2) {
            if (qFromLittleEndian<quint16>(value + at) == 0) {
                QString text(int(at / 2), Qt::Uninitialized);
                for (qsizetype i = 0; i < at / 2; ++i)
                    text[i] = QChar(qFromLittleEndian<quint16>(value + 2 * i));
                return text;
            }
        }
        return std::nullopt;
    }
    case 2:
        if (room < 4)
            return std::nullopt;
        return QString::asprintf("%ld", long(qFromLittleEndian<qint32>(value)));
    case 3:
        if (room < 8)
            return std::nullopt;
        return Number(ReadDouble(value));
    case 4:
        if (room < 32)
            return std::nullopt;
        return Number(ReadDouble(value)) + QLatin1Char(',') + Number(ReadDouble(value + 8)) +
               QLatin1Char(',') + Number(ReadDouble(value + 16)) + QLatin1Char(',') +
               Number(ReadDouble(value + 24));
    case 5:
        return QStringLiteral("Please check log for result");
    default:
        return std::nullopt;
    }
}

} // namespace RdsCodec
