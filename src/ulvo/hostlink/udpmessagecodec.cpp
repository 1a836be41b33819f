/*
 * Converts between a list of text fields and the comma-separated UTF-8 bytes of one datagram.
 * Decoding checks size and encoding first, then walks the text once, field by field, and refuses
 * the whole datagram at the first error. Encoding applies the same limits on fields and bytes and
 * the same quoting, so the decoder accepts the layout it writes. Number formatting is separate and
 * gives callers the text of a numeric field.
 */
#include "ulvo/hostlink/udpmessagecodec.h"

#include <QStringDecoder>
#include <cmath>

namespace {

constexpr char kSeparator = ',';
constexpr char kQuote = '"';

// The result starts with ok false and no fields, so fields read before an error never reach the
// caller.
UDPDecodeResult Refused(const QString& error) {
    UDPDecodeResult result;
    result.error = error;
    return result;
}

} // namespace

UDPDecodeResult DecodeUDPMessage(QByteArrayView datagram) {
    if (datagram.isEmpty())
        return Refused(QStringLiteral("empty datagram"));
    if (datagram.size() > kUDPMaxDatagramSize)
        return Refused(QStringLiteral("datagram of %1 bytes, more than %2")
                           .arg(datagram.size())
                           .arg(kUDPMaxDatagramSize));

    // A byte-order mark stays part of the first field, as every other character.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    // The conversion runs when the result becomes a QString, so hasError is meaningful only after
    // this line. Being stateless, the decoder also reports a character cut off at the end.
    const QString text = decoder.decode(datagram);
    if (decoder.hasError())
        return Refused(QStringLiteral("not valid UTF-8"));

    // Every special character is ASCII, so the text can be split unit by unit.
    UDPDecodeResult result;
    qsizetype pos = 0;
    const qsizetype length = text.size();
    while (true) {
        // Checked before a field is read: 32 fields pass, and the separator that opens a 33rd gets
        // the datagram refused.
        if (result.fields.size() == kUDPMaxFieldCount)
            return Refused(QStringLiteral("more than %1 fields").arg(kUDPMaxFieldCount));
        QString field;
        if (pos < length && text[pos] == QLatin1Char(kQuote)) {
            ++pos;
            bool closed = false;
            while (pos < length) {
                // Inside quotes a separator is plain text and a doubled quote stands for one:
                // "a""b" is read as a"b. A single quote ends the field.
                if (text[pos] != QLatin1Char(kQuote)) {
                    field += text[pos++];
                } else if (pos + 1 < length && text[pos + 1] == QLatin1Char(kQuote)) {
                    field += QLatin1Char(kQuote);
                    pos += 2;
                } else {
                    ++pos;
                    closed = true;
                    break;
                }
            }
            if (!closed)
                return Refused(
                    QStringLiteral("field %1 has no closing quote").arg(result.fields.size() + 1));
            if (pos < length && text[pos] != QLatin1Char(kSeparator))
                return Refused(QStringLiteral("text after the closing quote of field %1")
                                   .arg(result.fields.size() + 1));
        } else {
            const qsizetype end = text.indexOf(QLatin1Char(kSeparator), pos);
            const qsizetype stop = end < 0 ? length : end;
            field = text.mid(pos, stop - pos);
            if (field.contains(QLatin1Char(kQuote)))
                return Refused(
                    QStringLiteral("quote inside unquoted field %1").arg(result.fields.size() + 1));
            pos = stop;
        }
        result.fields.append(field);
        // Both branches stop at the end or on a separator. For A, the first pass stops at 1 and
        // steps to 2, the length, so one more pass adds the empty second field.
        if (pos == length)
            break;
        ++pos; // the separator; a separator at the end leaves one empty field
    }
    if (result.fields.first().isEmpty())
        return Refused(QStringLiteral("no message kind"));
    result.ok = true;
    return result;
}

bool EncodeUDPMessage(const QStringList& fields, QByteArray& datagram, QString* error) {
    auto refuse = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (fields.isEmpty() || fields.first().isEmpty())
        return refuse(QStringLiteral("no message kind"));
    if (fields.size() > kUDPMaxFieldCount)
        return refuse(
            QStringLiteral("%1 fields, more than %2").arg(fields.size()).arg(kUDPMaxFieldCount));
    QString text;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(kSeparator);
        const QString& field = fields[i];
        // Only a separator or a quote forces quoting; spaces and line breaks go out as they are.
        if (field.contains(QLatin1Char(kSeparator)) || field.contains(QLatin1Char(kQuote))) {
            QString quoted = field;
            quoted.replace(QLatin1Char(kQuote), QStringLiteral("\"\""));
            text += QLatin1Char(kQuote) + quoted + QLatin1Char(kQuote);
        } else {
            text += field;
        }
    }
    QByteArray bytes = text.toUtf8();
    // The limit counts UTF-8 bytes, not characters, so it can be tested only after the conversion.
    // The caller's datagram is untouched until this passes.
    if (bytes.size() > kUDPMaxDatagramSize)
        return refuse(QStringLiteral("datagram of %1 bytes, more than %2")
                          .arg(bytes.size())
                          .arg(kUDPMaxDatagramSize));
    datagram = std::move(bytes);
    return true;
}

QString FormatUDPNumber(double value) {
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // The decimal sign is a point whatever the locale, so a number never needs quoting: 2.0 / 3
    // gives 0.666667.
    return QString::asprintf("%.6f", value);
}
