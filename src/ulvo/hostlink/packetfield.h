#pragma once
// The field tables of host packets. One table per packet class (and per item
// struct) says which members go on the wire, in which order, and under which
// names they are printed and parsed. The packet's Serialize, hostsim's
// printing and its script parser all read the same table.
#include "framework/archive.h"
#include "framework/types.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "ulvo/vectorarray.h"
#include "ulvo/weatherman.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

// One field. The functions receive the owner (the packet or item) as a void
// pointer that was made from a pointer to the exact class the field was
// declared for.
struct PacketField {
    QString name;
    std::function<void(void* owner, CArchive& ar)> serialize;
    std::function<QJsonValue(const void* owner)> toJson;
    // False when the value does not fit the field (wrong type, out of range).
    std::function<bool(void* owner, const QJsonValue& value)> fromJson;

    // Owner is the class the table belongs to; the member may be one of its bases'.
    template <class Owner, class M, class Declared>
    static PacketField Of(const char* name, M Declared::*member);
};

using FieldTable = std::vector<PacketField>;

// Serialises every field of the table in order.
void SerializeFields(const FieldTable& fields, void* owner, CArchive& ar);
// The fields as a JSON object (member order is the table's in ToJsonText).
QJsonObject FieldsToJson(const FieldTable& fields, const void* owner);
// The fields as compact JSON text in table order: {"a":1,"b":"x"}.
QString FieldsToJsonText(const FieldTable& fields, const void* owner);
// Compact JSON text of one value.
QString JsonValueText(const QJsonValue& value);

// How each member type goes on the wire and into JSON.
template <class M, class Enable = void> struct FieldCodec;

// The archive's own form, both ways.
struct ArchiveFormCodec {
    template <class M> static void Serialize(CArchive& ar, M& v) {
        if (ar.IsStoring())
            ar << v;
        else
            ar >> v;
    }
};

template <> struct FieldCodec<bool> : ArchiveFormCodec {
    static QJsonValue ToJson(bool v) { return v; }
    static bool FromJson(const QJsonValue& j, bool& v) {
        if (!j.isBool())
            return false;
        v = j.toBool();
        return true;
    }
};

// Integers: JSON numbers that are whole and inside the type's range.
template <class M>
struct FieldCodec<M, std::enable_if_t<std::is_integral_v<M> && !std::is_same_v<M, bool>>>
    : ArchiveFormCodec {
    static QJsonValue ToJson(M v) { return double(v); }
    static bool FromJson(const QJsonValue& j, M& v) {
        if (!j.isDouble())
            return false;
        const double d = j.toDouble();
        if (d != std::floor(d) || d < double(std::numeric_limits<M>::min()) ||
            d > double(std::numeric_limits<M>::max()))
            return false;
        v = M(d);
        return true;
    }
};

template <class M>
struct FieldCodec<M, std::enable_if_t<std::is_floating_point_v<M>>> : ArchiveFormCodec {
    static QJsonValue ToJson(M v) { return double(v); }
    static bool FromJson(const QJsonValue& j, M& v) {
        if (!j.isDouble())
            return false;
        v = M(j.toDouble());
        return true;
    }
};

template <> struct FieldCodec<QString> : ArchiveFormCodec {
    static QJsonValue ToJson(const QString& v) { return v; }
    static bool FromJson(const QJsonValue& j, QString& v) {
        if (!j.isString())
            return false;
        v = j.toString();
        return true;
    }
};

// A picture as the bytes of a PNG file behind a 32-bit count (bounded by the
// bytes that remain); in text {"height":h,"png":"<base64>","width":w}. A null
// picture is a count of 0.
template <> struct FieldCodec<QImage> {
    static void Serialize(CArchive& ar, QImage& v);
    static QJsonValue ToJson(const QImage& v);
    static bool FromJson(const QJsonValue& j, QImage& v);
};

template <> struct FieldCodec<QStringList> {
    static void Serialize(CArchive& ar, QStringList& v) { ar.SerializeStrings(v); }
    static QJsonValue ToJson(const QStringList& v) { return QJsonArray::fromStringList(v); }
    static bool FromJson(const QJsonValue& j, QStringList& v);
};

template <> struct FieldCodec<Vector> {
    static void Serialize(CArchive& ar, Vector& v) { v.Serialize(ar); }
    static QJsonValue ToJson(const Vector& v) { return QJsonArray{v.x, v.y, v.z}; }
    static bool FromJson(const QJsonValue& j, Vector& v);
};

template <> struct FieldCodec<Transform> {
    static void Serialize(CArchive& ar, Transform& v) { v.Serialize(ar); }
    static QJsonValue ToJson(const Transform& v);
    static bool FromJson(const QJsonValue& j, Transform& v);
};

template <> struct FieldCodec<VectorArray> {
    static void Serialize(CArchive& ar, VectorArray& v) { v.Serialize(ar); }
    static QJsonValue ToJson(const VectorArray& v);
    static bool FromJson(const QJsonValue& j, VectorArray& v);
};

// A list of items: a plain struct with `static const FieldTable& Fields()`.
// Written as a count, then each item's fields; the count is bounded by the
// bytes that remain (an item takes at least one byte).
template <class Item> struct FieldCodec<std::vector<Item>> {
    static void Serialize(CArchive& ar, std::vector<Item>& v) {
        if (ar.IsStoring()) {
            ar.WriteCount(quint32(v.size()));
            for (Item& item : v)
                SerializeFields(Item::Fields(), &item, ar);
            return;
        }
        const quint32 count = ar.ReadCount(1);
        std::vector<Item> read;
        for (quint32 i = 0; i < count; ++i) {
            Item item;
            SerializeFields(Item::Fields(), &item, ar);
            read.push_back(std::move(item));
        }
        v = std::move(read);
    }
    static QJsonValue ToJson(const std::vector<Item>& v) {
        QJsonArray array;
        for (const Item& item : v)
            array.append(FieldsToJson(Item::Fields(), &item));
        return array;
    }
    static bool FromJson(const QJsonValue& j, std::vector<Item>& v) {
        if (!j.isArray())
            return false;
        std::vector<Item> read;
        for (const QJsonValue& element : j.toArray()) {
            if (!element.isObject())
                return false;
            Item item;
            const QJsonObject object = element.toObject();
            for (const PacketField& field : Item::Fields()) {
                const auto found = object.find(field.name);
                if (found != object.end() && !field.fromJson(&item, *found))
                    return false;
            }
            for (auto it = object.begin(); it != object.end(); ++it) {
                bool known = false;
                for (const PacketField& field : Item::Fields())
                    known = known || field.name == it.key();
                if (!known)
                    return false;
            }
            read.push_back(std::move(item));
        }
        v = std::move(read);
        return true;
    }
};

// One weather reading as its own record; in text an object whose values are
// null while not valid: {"humidity":45,"pressure":760,"temperature":20.5,"timeStamp":0}.
template <> struct FieldCodec<WeatherMan> {
    static void Serialize(CArchive& ar, WeatherMan& v) { v.Serialize(ar); }
    static QJsonValue ToJson(const WeatherMan& v);
    static bool FromJson(const QJsonValue& j, WeatherMan& v);
};

// A struct with a field table of its own, held once: its fields in order,
// in text one object.
template <class Item>
concept HasFieldTable = requires {
    Item::Fields();
};

bool ItemFromJson(const FieldTable& fields, void* item, const QJsonValue& value);

template <HasFieldTable Item> struct FieldCodec<Item> {
    static void Serialize(CArchive& ar, Item& v) { SerializeFields(Item::Fields(), &v, ar); }
    static QJsonValue ToJson(const Item& v) { return FieldsToJson(Item::Fields(), &v); }
    static bool FromJson(const QJsonValue& j, Item& v) {
        Item read;
        if (!ItemFromJson(Item::Fields(), &read, j))
            return false;
        v = std::move(read);
        return true;
    }
};

// Registered packet objects (the geometry items) in text:
// {"class":"VXIPGeomPlane","fields":{...}}. Null when the value names no
// packet class derived from expected or its fields do not fit.
QJsonValue PacketObjectToJson(const CObject& object);
std::unique_ptr<CObject> PacketObjectFromJson(const QJsonValue& value,
                                              const CRuntimeClass* expected);

// A list of objects of one class family, each written with its class so a
// list can mix them (planes, cylinders, spheres). The list owns what it
// read: a back-reference fails the record.
template <class T> struct FieldCodec<std::vector<std::unique_ptr<T>>> {
    static void Serialize(CArchive& ar, std::vector<std::unique_ptr<T>>& v) {
        if (ar.IsStoring()) {
            ar.WriteCount(quint32(v.size()));
            for (const std::unique_ptr<T>& object : v)
                ar.WriteObject(object.get());
            return;
        }
        const quint32 count = ar.ReadCount(2);
        std::vector<std::unique_ptr<T>> read;
        for (quint32 i = 0; i < count; ++i) {
            bool created = false;
            CObject* object = ar.ReadObject(T::ThisClass(), created);
            if (!object || !created)
                ar.Fail(CArchiveException::badClass,
                        QStringLiteral("an object list holds a null or shared object"));
            read.emplace_back(static_cast<T*>(object));
        }
        v = std::move(read);
    }
    static QJsonValue ToJson(const std::vector<std::unique_ptr<T>>& v) {
        QJsonArray array;
        for (const std::unique_ptr<T>& object : v)
            array.append(PacketObjectToJson(*object));
        return array;
    }
    static bool FromJson(const QJsonValue& j, std::vector<std::unique_ptr<T>>& v) {
        if (!j.isArray())
            return false;
        std::vector<std::unique_ptr<T>> read;
        for (const QJsonValue& element : j.toArray()) {
            std::unique_ptr<CObject> object = PacketObjectFromJson(element, T::ThisClass());
            if (!object)
                return false;
            read.emplace_back(static_cast<T*>(object.release()));
        }
        v = std::move(read);
        return true;
    }
};

template <class Owner, class M, class Declared>
PacketField PacketField::Of(const char* name, M Declared::*member) {
    static_assert(std::is_base_of_v<Declared, Owner>);
    using Codec = FieldCodec<M>;
    return PacketField{QString::fromLatin1(name),
                       [member](void* owner, CArchive& ar) {
                           Codec::Serialize(ar, static_cast<Owner*>(owner)->*member);
                       },
                       [member](const void* owner) {
                           return QJsonValue(
                               Codec::ToJson(static_cast<const Owner*>(owner)->*member));
                       },
                       [member](void* owner, const QJsonValue& value) {
                           return Codec::FromJson(value, static_cast<Owner*>(owner)->*member);
                       }};
}

// A field named after its member, inside VEXLAR_IMPLEMENT_PACKET or
// VEXLAR_IMPLEMENT_ITEM (where FieldOwner names the class).
#define VEXLAR_FIELD(member) PacketField::Of<FieldOwner>(#member, &FieldOwner::member)

// Defines Item::Fields() for an item struct.
#define VEXLAR_IMPLEMENT_ITEM(item_name, ...)                                                      \
    const FieldTable& item_name::Fields() {                                                        \
        using FieldOwner [[maybe_unused]] = item_name;                                             \
        static const FieldTable fields{__VA_ARGS__};                                               \
        return fields;                                                                             \
    }
