/*
 * Keeps the table of packet classes and uses it to serialize them. Register fills two indexes, by
 * name and by runtime class, the second pointing into the first. Serialize finds the object's own
 * class there and lets its field table drive both reading and writing, so one table fixes the wire
 * order in both directions.
 */
#include "ulvo/hostlink/packet.h"

#include <QHash>
#include <algorithm>
#include <unordered_map>

IMPLEMENT_DYNAMIC(VXIPPacket, CObject)

namespace {

// Filled while the packet classes register, read only afterwards. The
// entries stay where they are as others are added, so the index by class
// can point at them; a send finds its class without making its name.
std::unordered_map<QString, PacketClassInfo>& Registry() {
    // Created on first use, because registrations run during static initialisation, in an order
    // that is not fixed across source files.
    static std::unordered_map<QString, PacketClassInfo> registry;
    return registry;
}

std::unordered_map<const CRuntimeClass*, const PacketClassInfo*>& ByClass() {
    static std::unordered_map<const CRuntimeClass*, const PacketClassInfo*> byClass;
    return byClass;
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
    // fieldOwner turns this into a pointer to the class the fields were declared for, which the
    // table needs to reach its members.
    SerializeFields(info->fields, info->fieldOwner(this), ar);
}

bool PacketRegistry::Register(PacketClassInfo info) {
    const QString name = info.ClassName();
    // A name registered again overwrites its entry in place, so pointers to that entry stay valid
    // but describe the newer class.
    const auto entry = Registry().insert_or_assign(name, std::move(info)).first;
    ByClass()[entry->second.runtimeClass] = &entry->second;
    return true;
}

const PacketClassInfo* PacketRegistry::Find(const QString& className) {
    const auto found = Registry().find(className);
    return found == Registry().end() ? nullptr : &found->second;
}

const PacketClassInfo* PacketRegistry::Find(const CRuntimeClass* runtimeClass) {
    const auto found = ByClass().find(runtimeClass);
    const PacketClassInfo* info = found == ByClass().end() ? nullptr : found->second;
    // If class B took over the name of class A, A's key still leads to the entry that now holds B;
    // the comparison makes that lookup null.
    return info && info->runtimeClass == runtimeClass ? info : nullptr;
}

QList<const PacketClassInfo*> PacketRegistry::All() {
    QList<const PacketClassInfo*> all;
    for (const auto& entry : Registry())
        all.append(&entry.second);
    // The hash map has no order of its own, so sorting makes the result repeatable.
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
    // A packet not derived from VXIPPacket is left unchanged, without notice.
    if (auto* numbered = DynamicDowncast<VXIPPacket>(&packet))
        numbered->requestNumber = number;
}
