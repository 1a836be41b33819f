/*
 * Turns packets into text and back by walking the field table that PacketRegistry holds for a
 * class, so a new packet class needs no change here. Readable and Json read each field through the
 * table; Parse creates an object of the named class and fills it through the same table, taking
 * the line apart with ValueEnd. What Readable prints, class name, request number and field=value
 * pairs, is the form that Parse accepts.
 */
#include "ulvo/hostlink/packettext.h"

#include "ulvo/hostlink/packet.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// The end of the JSON value that starts at `from`: brackets and strings are
// followed to their close; a bare value ends at white space.
qsizetype ValueEnd(const QString& line, qsizetype from) {
    // For [1, 2] x=3 the depth is 1 at the inner space, so the scan goes on and ends just after
    // the bracket. A value left open runs to the end of the line, where the JSON parser then
    // refuses it.
    int depth = 0;
    bool inString = false;
    for (qsizetype i = from; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inString = false;
            if (!inString && depth == 0)
                return i + 1;
            continue;
        }
        if (c == QLatin1Char('"'))
            inString = true;
        else if (c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (--depth == 0)
                return i + 1;
        } else if (c.isSpace() && depth == 0)
            return i;
    }
    return line.size();
}

std::unique_ptr<CObject> Refuse(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return nullptr;
}

} // namespace

QString PacketText::Readable(const CObject& packet) {
    QString line = packet.GetRuntimeClass()->ClassName();
    const PacketClassInfo* info = PacketRegistry::Find(packet.GetRuntimeClass());
    if (!info)
        return line;
    if (const std::uint32_t number = RequestNumberOf(packet))
        line += QStringLiteral(" #%1").arg(number);
    // The table has one owner accessor for reading here and for writing in Parse, and it takes a
    // mutable pointer, hence the cast.
    const void* owner = info->fieldOwner(const_cast<CObject*>(&packet));
    for (const PacketField& field : info->fields)
        line +=
            QLatin1Char(' ') + field.name + QLatin1Char('=') + JsonValueText(field.toJson(owner));
    return line;
}

QString PacketText::Json(const CObject& packet) {
    const QString className = packet.GetRuntimeClass()->ClassName();
    const PacketClassInfo* info = PacketRegistry::Find(packet.GetRuntimeClass());
    const QString fields =
        info ? FieldsToJsonText(info->fields, info->fieldOwner(const_cast<CObject*>(&packet)))
             : QStringLiteral("{}");
    // The fields go in last because each arg call searches the whole string for the lowest marker
    // left: a %3 inside a field's text would otherwise be replaced too.
    return QStringLiteral("{\"class\":%1,\"request\":%2,\"fields\":%3}")
        .arg(JsonValueText(className))
        .arg(RequestNumberOf(packet))
        .arg(fields);
}

std::unique_ptr<CObject> PacketText::Parse(const QString& line, QString* error) {
    const QString text = line.trimmed();
    qsizetype pos = 0;
    while (pos < text.size() && !text.at(pos).isSpace())
        ++pos;
    const QString className = text.left(pos);
    const PacketClassInfo* info = PacketRegistry::Find(className);
    if (!info)
        return Refuse(error, QStringLiteral("%1 is no packet class").arg(className));
    // The packet is owned here until the whole line has been read, so a refusal further down
    // destroys the half-filled object and the caller gets null.
    std::unique_ptr<CObject> packet(info->runtimeClass->CreateObject());
    void* owner = info->fieldOwner(packet.get());
    for (;;) {
        while (pos < text.size() && text.at(pos).isSpace())
            ++pos;
        if (pos >= text.size())
            break;
        if (text.at(pos) == QLatin1Char('#')) {
            const qsizetype end = ValueEnd(text, pos);
            bool ok = false;
            // In "VXIPFlags #12" pos is 10 and end is 13, so the two characters from 11 on are
            // read as 12.
            const uint number = text.mid(pos + 1, end - pos - 1).toUInt(&ok);
            if (!ok || !info->HasRequestNumber())
                return Refuse(error, QStringLiteral("%1: bad request number %2")
                                         .arg(className, text.mid(pos, end - pos)));
            SetRequestNumber(*packet, number);
            pos = end;
            continue;
        }
        const qsizetype equals = text.indexOf(QLatin1Char('='), pos);
        if (equals < 0)
            return Refuse(
                error,
                QStringLiteral("%1: expected field=value at \"%2\"").arg(className, text.mid(pos)));
        const QString name = text.mid(pos, equals - pos);
        const PacketField* field = nullptr;
        for (const PacketField& candidate : info->fields)
            if (candidate.name == name)
                field = &candidate;
        if (!field)
            return Refuse(error, QStringLiteral("%1 has no field %2").arg(className, name));
        // The value must follow the equals sign directly: with a space there, ValueEnd stops at
        // once and the value is empty.
        const qsizetype end = ValueEnd(text, equals + 1);
        const QString valueText = text.mid(equals + 1, end - equals - 1);
        QJsonParseError parseError;
        // QJsonDocument takes only an array or object at the top level, so the value is wrapped: 5
        // becomes [5]. The size check refuses an empty value ([] has no element) and a list such
        // as 1,2, which would pass as two elements.
        const QJsonDocument document =
            QJsonDocument::fromJson(('[' + valueText + ']').toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError || document.array().size() != 1 ||
            !field->fromJson(owner, document.array().at(0)))
            return Refuse(
                error,
                QStringLiteral("%1: %2=%3 does not fit the field").arg(className, name, valueText));
        pos = end;
    }
    return packet;
}
