#include "ulvo/hostlink/packet.h"

#include <QHash>
#include <algorithm>

IMPLEMENT_DYNAMIC(VXIPPacket, CObject)

namespace {

QHash<QString, PacketClassInfo>& Registry() {
    static QHash<QString, PacketClassInfo> registry;
    return registry;
}

} // namespace

void VXIPPacket::Serialize(CArchive& ar) {
    const PacketClassInfo* info = PacketRegistry::Find(GetRuntimeClass());
    if (!info)
        ar.Fail(
            CArchiveException::badClass,
            QStringLiteral("%1 is not a registered packet").arg(GetRuntimeClass()->ClassName()));
    if (ar.IsStoring())
        ar << requestNumber;
    else
        ar >> requestNumber;
    SerializeFields(info->fields, info->fieldOwner(this), ar);
}

bool PacketRegistry::Register(PacketClassInfo info) {
    Registry().insert(info.ClassName(), std::move(info));
    return true;
}

const PacketClassInfo* PacketRegistry::Find(const QString& className) {
    const auto found = Registry().constFind(className);
    return found == Registry().constEnd() ? nullptr : &*found;
}

const PacketClassInfo* PacketRegistry::Find(const CRuntimeClass* runtimeClass) {
    const PacketClassInfo* info = runtimeClass ? Find(runtimeClass->ClassName()) : nullptr;
    return info && info->runtimeClass == runtimeClass ? info : nullptr;
}

QList<const PacketClassInfo*> PacketRegistry::All() {
    QList<const PacketClassInfo*> all;
    for (const PacketClassInfo& info : Registry())
        all.append(&info);
    std::sort(all.begin(), all.end(), [](const PacketClassInfo* a, const PacketClassInfo* b) {
        return a->ClassName() < b->ClassName();
    });
    return all;
}

std::uint32_t RequestNumberOf(const CObject& packet) {
    const auto* numbered = DynamicDowncast<VXIPPacket>(&packet);
    return numbered ? numbered->requestNumber : 0;
}

void SetRequestNumber(CObject& packet, std::uint32_t number) {
    if (auto* numbered = DynamicDowncast<VXIPPacket>(&packet))
        numbered->requestNumber = number;
}
