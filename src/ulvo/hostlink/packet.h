#pragma once
// The host packets: the base of every VXIP/VXIRC/VXPP packet class and the
// registry of the classes that may travel as the top object of a frame.
#include "framework/object.h"
#include "ulvo/hostlink/packetfield.h"

#include <QList>
#include <QString>
#include <cstdint>

// How the instrument treats a packet from the host.
enum class PacketKind {
    request,            // the host asks; a numbered request ends with a completion
    measurementRequest, // a request that ends with OnMeasurementDone; sets the pending flag
    notice,             // news from the instrument; never completed
    reply,              // an answer to something the instrument asked
    ask,                // the instrument asks; the host answers with the same class
    link                // sign-on, heartbeat, completions: the link's own packets
};

// Base of every packet class with a field table. Its record is the request
// number, then the fields of the class's table in order.
class VXIPPacket : public CObject {
    DECLARE_DYNAMIC(VXIPPacket)
public:
    // The host's number of the request this packet is or answers; 0 for none.
    std::uint32_t requestNumber = 0;

    ~VXIPPacket() override = default;
    void Serialize(CArchive& ar) override;

protected:
    VXIPPacket() = default;
    VXIPPacket(const VXIPPacket&) = default;
    VXIPPacket& operator=(const VXIPPacket&) = default;
};

// A class that may be the top object of a frame.
struct PacketClassInfo {
    const CRuntimeClass* runtimeClass = nullptr;
    PacketKind kind = PacketKind::request;
    FieldTable fields;
    // The object as a pointer to the class the fields were declared for.
    void* (*fieldOwner)(CObject* packet) = nullptr;

    QString ClassName() const { return runtimeClass->ClassName(); }
    bool HasRequestNumber() const { return runtimeClass->IsDerivedFrom(RUNTIME_CLASS(VXIPPacket)); }
};

namespace PacketRegistry {

// Called by the registration macros at load time.
bool Register(PacketClassInfo info);
// The packet class of this exact name, or null (also for registered classes
// that are no packets).
const PacketClassInfo* Find(const QString& className);
const PacketClassInfo* Find(const CRuntimeClass* runtimeClass);
// Every packet class, sorted by name.
QList<const PacketClassInfo*> All();

} // namespace PacketRegistry

// The object's request number; 0 for packets that carry none.
std::uint32_t RequestNumberOf(const CObject& packet);
void SetRequestNumber(CObject& packet, std::uint32_t number);

// Registers an existing serialisable class (the geometry items) as a packet
// with a field table for printing and parsing; its own Serialize stays.
#define VEXLAR_REGISTER_PACKET_CLASS(class_name, packet_kind, ...)                                 \
    namespace {                                                                                    \
    const bool packetRegistered##class_name = PacketRegistry::Register([] {                        \
        using FieldOwner [[maybe_unused]] = class_name;                                            \
        return PacketClassInfo{                                                                    \
            RUNTIME_CLASS(class_name), packet_kind, FieldTable{__VA_ARGS__},                       \
            [](CObject* packet) -> void* { return static_cast<class_name*>(packet); }};            \
    }());                                                                                          \
    }

// Implements a packet class derived from VXIPPacket (schema 1) and registers
// it with its kind and fields: VEXLAR_FIELD(member), ... in wire order.
#define VEXLAR_IMPLEMENT_PACKET(class_name, packet_kind, ...)                                      \
    IMPLEMENT_SERIAL(class_name, VXIPPacket, 1)                                                    \
    VEXLAR_REGISTER_PACKET_CLASS(class_name, packet_kind, __VA_ARGS__)
