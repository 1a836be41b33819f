// Packet objects nested inside another packet, as text. They live beside the
// registry because their field tables are the registry's.
#include "ulvo/hostlink/packet.h"
#include "ulvo/hostlink/packetfield.h"

QJsonValue PacketObjectToJson(const CObject& object) {
    const PacketClassInfo* info = PacketRegistry::Find(object.GetRuntimeClass());
    QJsonObject json{{QStringLiteral("class"), object.GetRuntimeClass()->ClassName()}};
    // A class that is not in the registry is written with its name alone. The cast only satisfies
    // fieldOwner's parameter; the fields' toJson functions take the owner as const.
    if (info)
        json.insert(QStringLiteral("fields"),
                    FieldsToJson(info->fields, info->fieldOwner(const_cast<CObject*>(&object))));
    return json;
}

std::unique_ptr<CObject> PacketObjectFromJson(const QJsonValue& value,
                                              const CRuntimeClass* expected) {
    if (!value.isObject())
        return nullptr;
    const QJsonObject json = value.toObject();
    const PacketClassInfo* info =
        PacketRegistry::Find(json.value(QStringLiteral("class")).toString());
    // The list codec casts the result to its item type with static_cast, which relies on this
    // derivation test.
    if (!info || !info->runtimeClass->IsDerivedFrom(expected))
        return nullptr;
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it.key() != QLatin1String("class") && it.key() != QLatin1String("fields"))
            return nullptr;
    // Owned from here on, so each early return below destroys the half-filled object.
    std::unique_ptr<CObject> object(info->runtimeClass->CreateObject());
    if (!object)
        return nullptr;
    const QJsonValue fields = json.value(QStringLiteral("fields"));
    // Without a "fields" key the object keeps its constructed values; a null there is refused, as
    // it is no object.
    if (!fields.isUndefined() &&
        !ItemFromJson(info->fields, info->fieldOwner(object.get()), fields))
        return nullptr;
    return object;
}
