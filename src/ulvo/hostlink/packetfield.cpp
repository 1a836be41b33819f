/*
 * Carries packet members between memory, the archive and JSON. SerializeFields, FieldsToJson and
 * FieldsToJsonText walk a field table and call each field's stored functions, which lead to the
 * FieldCodec of the member's type; ItemFromJson goes the other way, from JSON keys to fields. The
 * codecs' FromJson functions here return false on a value that does not fit and change their
 * target only after the whole value has passed. The picture codec instead throws when archive
 * bytes do not decode.
 */
#include "ulvo/hostlink/packetfield.h"

#include <QBuffer>
#include <QJsonDocument>
#include <algorithm>

// The archive's own mode decides between reading and writing. No names or separators go between
// the fields, so the table order is the record layout: swapping two entries changes what the other
// end reads.
void SerializeFields(const FieldTable& fields, void* owner, CArchive& ar) {
    for (const PacketField& field : fields)
        field.serialize(owner, ar);
}

// QJsonObject keeps its keys sorted, so the table order is lost here, also for items nested inside
// a packet.
QJsonObject FieldsToJson(const FieldTable& fields, const void* owner) {
    QJsonObject object;
    for (const PacketField& field : fields)
        object.insert(field.name, field.toJson(owner));
    return object;
}

QString JsonValueText(const QJsonValue& value) {
    // A document holds only arrays and objects: wrap the value and strip the
    // brackets again.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The value 20.5 is wrapped as [20.5], 6 bytes; mid(1, 4) drops the first and last byte and
    // leaves 20.5.
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// Joined by hand because a QJsonObject would sort the keys. Names pass through JsonValueText too,
// which quotes and escapes them. An empty table gives {}.
QString FieldsToJsonText(const FieldTable& fields, const void* owner) {
    QStringList parts;
    for (const PacketField& field : fields)
        parts.append(JsonValueText(field.name) + QLatin1Char(':') +
                     JsonValueText(field.toJson(owner)));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

bool FieldCodec<QStringList>::FromJson(const QJsonValue& j, QStringList& v) {
    if (!j.isArray())
        return false;
    // Collected aside: for ["a",1] the second element fails and v still holds its old strings.
    QStringList read;
    for (const QJsonValue& element : j.toArray()) {
        if (!element.isString())
            return false;
        read.append(element.toString());
    }
    v = std::move(read);
    return true;
}

namespace {

// Succeeds only for exactly count numbers, so callers may index out without checking its size. On
// a false result out may hold a partial list; both callers pass a local vector and drop it.
bool Numbers(const QJsonValue& j, qsizetype count, std::vector<double>& out) {
    if (!j.isArray() || j.toArray().size() != count)
        return false;
    out.clear();
    for (const QJsonValue& element : j.toArray()) {
        if (!element.isDouble())
            return false;
        out.push_back(element.toDouble());
    }
    return true;
}

} // namespace

bool FieldCodec<Vector>::FromJson(const QJsonValue& j, Vector& v) {
    std::vector<double> n;
    if (!Numbers(j, 3, n))
        return false;
    v = Vector(n[0], n[1], n[2]);
    return true;
}

QJsonValue FieldCodec<Transform>::ToJson(const Transform& v) {
    QJsonArray array;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            array.append(v.GetElement(row, column));
    return array;
}

bool FieldCodec<Transform>::FromJson(const QJsonValue& j, Transform& v) {
    std::vector<double> n;
    if (!Numbers(j, 16, n))
        return false;
    // The 16 numbers are the rows one after another, as ToJson appends them: row 1, column 2 is
    // n[1 * 4 + 2] = n[6].
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            v.SetElement(row, column, n[std::size_t(row * 4 + column)]);
    return true;
}

// Nested, one [x,y,z] array for each point, unlike the flat list of a Transform; no points give
// [].
QJsonValue FieldCodec<VectorArray>::ToJson(const VectorArray& v) {
    QJsonArray array;
    for (int i = 0; i < v.GetSize(); ++i)
        array.append(FieldCodec<Vector>::ToJson(v.GetAt(i)));
    return array;
}

bool FieldCodec<VectorArray>::FromJson(const QJsonValue& j, VectorArray& v) {
    if (!j.isArray())
        return false;
    VectorArray read;
    for (const QJsonValue& element : j.toArray()) {
        Vector point;
        if (!FieldCodec<Vector>::FromJson(element, point))
            return false;
        read.Add(point);
    }
    v = std::move(read);
    return true;
}

// The keys of the value drive the loop: an unknown key fails, and a field without a key keeps what
// item already held. Fields set before a failure stay set, so callers pass a fresh item and
// discard it on false.
bool ItemFromJson(const FieldTable& fields, void* item, const QJsonValue& value) {
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto field = std::find_if(fields.begin(), fields.end(),
                                        [&](const PacketField& f) { return f.name == it.key(); });
        // The end test must come first, since field may be dereferenced only when the name was
        // found.
        if (field == fields.end() || !field->fromJson(item, *it))
            return false;
    }
    return true;
}

QJsonValue FieldCodec<WeatherMan>::ToJson(const WeatherMan& v) {
    // Both arguments are evaluated before the call, so the getter runs even for a reading that is
    // not valid; its value is then dropped for a JSON null.
    const auto valueOrNull = [](bool valid, float value) {
        return valid ? QJsonValue(double(value)) : QJsonValue();
    };
    return QJsonObject{
        {QStringLiteral("temperature"), valueOrNull(v.ValidTemperature(), v.GetTemperature())},
        {QStringLiteral("pressure"), valueOrNull(v.ValidPressure(), v.GetPressure())},
        {QStringLiteral("humidity"), valueOrNull(v.ValidHumidity(), v.GetHumidity())},
        {QStringLiteral("timeStamp"), double(v.GetTimeStamp())}};
}

bool FieldCodec<WeatherMan>::FromJson(const QJsonValue& j, WeatherMan& v) {
    if (!j.isObject())
        return false;
    const QJsonObject object = j.toObject();
    WeatherMan read;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString& key = it.key();
        // Handled ahead of the null test because a stamp is no optional reading: the integer codec
        // refuses null and fractions such as 1.5.
        if (key == QLatin1String("timeStamp")) {
            qint64 stamp = 0;
            if (!FieldCodec<qint64>::FromJson(*it, stamp))
                return false;
            read.SetTimeStamp(stamp);
            continue;
        }
        // The counterpart of ToJson's null: the reading stays as a default-constructed WeatherMan
        // has it.
        if (it->isNull())
            continue;
        if (!it->isDouble())
            return false;
        const float value = float(it->toDouble());
        if (key == QLatin1String("temperature"))
            read.SetTemperature(value);
        else if (key == QLatin1String("pressure"))
            read.SetPressure(value);
        else if (key == QLatin1String("humidity"))
            read.SetHumidity(value);
        else
            return false;
    }
    // The whole record is replaced, so readings absent from the text do not survive from the old
    // v.
    v = read;
    return true;
}

namespace {

// The picture as a PNG file's bytes; none for a null picture.
QByteArray PngBytes(const QImage& picture) {
    QByteArray png;
    if (!picture.isNull()) {
        // The buffer writes into png through a pointer, so png must be declared first and outlive
        // it.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    return png;
}

} // namespace

void FieldCodec<QImage>::Serialize(CArchive& ar, QImage& v) {
    if (ar.IsStoring()) {
        const QByteArray png = PngBytes(v);
        // The count goes first because the reader sizes its buffer from it. A null picture gives
        // count 0 and no bytes.
        ar.WriteCount(quint32(png.size()));
        ar.Write(png.constData(), png.size());
        return;
    }
    const quint32 size = ar.ReadCount(1);
    // Left uninitialised because the read below is meant to fill all size bytes.
    QByteArray png(qsizetype(size), Qt::Uninitialized);
    ar.Read(png.data(), png.size());
    QImage read;
    // With size 0 decoding is skipped and read stays null, which restores the null picture that
    // was stored.
    if (size > 0 && !read.loadFromData(png, "PNG"))
        throw CArchiveException(CArchiveException::generic,
                                QStringLiteral("a picture that is no PNG image"));
    v = read;
}

// A null picture gives width 0, height 0 and an empty png text. The sizes are for whoever reads
// the text; FromJson takes them from the PNG data.
QJsonValue FieldCodec<QImage>::ToJson(const QImage& v) {
    return QJsonObject{{QStringLiteral("width"), v.width()},
                       {QStringLiteral("height"), v.height()},
                       {QStringLiteral("png"), QString::fromLatin1(PngBytes(v).toBase64())}};
}

bool FieldCodec<QImage>::FromJson(const QJsonValue& j, QImage& v) {
    if (!j.isObject())
        return false;
    const QJsonValue text = j.toObject().value(QStringLiteral("png"));
    if (!text.isString())
        return false;
    // By default fromBase64 skips characters outside its alphabet instead of failing, so refusing
    // bad content is left to the PNG decoder below.
    const QByteArray png = QByteArray::fromBase64(text.toString().toLatin1());
    QImage read;
    if (!png.isEmpty() && !read.loadFromData(png, "PNG"))
        return false;
    v = read;
    return true;
}
