/*
 * Stores connection settings and passes them between objects of the different connection kinds. A
 * record opens with the base version byte; the IP kinds then write the address, their own version
 * byte and any extra fields, while the NB kind goes straight to its version byte and values. Kinds
 * derived from IPStartParams write the whole record themselves, because calling its Serialize
 * would add another version byte. Loading reads into locals and assigns them after the last read,
 * so a read that throws leaves the settings as they were.
 */
#include "kestrane/base/tkrstartparams.h"

#include "framework/archive.h"
#include "ulvo/ulvolang.h"

// The second name is the base class that DYNAMIC_DOWNCAST follows at run time, so it must match
// the C++ base. The last number is the class schema, separate from the version bytes inside the
// records.
IMPLEMENT_SERIAL(TkrStartParams, CObject, 0)
IMPLEMENT_SERIAL(IPStartParams, TkrStartParams, 0)
IMPLEMENT_SERIAL(Ruvav4xxStartParams, IPStartParams, 0)
IMPLEMENT_SERIAL(RuvavLMF1StartParams, IPStartParams, 0)
IMPLEMENT_SERIAL(RuvavTotalStationStartParams, IPStartParams, 0)
IMPLEMENT_SERIAL(NBStartParams, TkrStartParams, 0)

// ---- TkrStartParams ------------------------------------------------------

void TkrStartParams::SerializeBaseVersion(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << BYTE(0);
    } else {
        BYTE version = 0;
        // The value is not used, but the byte must be consumed, or the fields after it would be
        // read one byte early.
        ar >> version;
    }
}

void TkrStartParams::Serialize(CArchive& ar) {
    SerializeBaseVersion(ar);
}

bool TkrStartParams::EditWithDialog(QString) {
    return false;
}

bool TkrStartParams::AssignFrom(const TkrStartParams&) {
    return false;
}

void TkrStartParams::CopyFieldsFrom(const TkrStartParams&) {}

TkrStartParams* TkrStartParams::MakeNewCopy() const {
    return new TkrStartParams;
}

QString TkrStartParams::DialogCaption() const {
    // The leading space is part of the text looked up, so a translation has to bring its own. With
    // the text unchanged, the name "AB" gives "AB Connection".
    return name + UlvoLang.Translate(QStringLiteral(" Connection"));
}

// ---- IPStartParams -------------------------------------------------------

void IPStartParams::Serialize(CArchive& ar) {
    SerializeBaseVersion(ar);
    if (ar.IsStoring()) {
        address.Serialize(ar);
        ar << BYTE(0);
    } else {
        IPAddressField loaded;
        BYTE version = 0;
        loaded.Serialize(ar);
        ar >> version;
        address = loaded;
    }
}

bool IPStartParams::AssignFrom(const TkrStartParams& other) {
    CopyFieldsFrom(other);
    return true;
}

void IPStartParams::CopyFieldsFrom(const TkrStartParams& other) {
    // The cast also accepts kinds derived from IPStartParams, so an address can pass from one IP
    // kind to another. For an NB object it gives null, and nothing changes.
    const auto* ip = DYNAMIC_DOWNCAST(IPStartParams, &other);
    if (!ip)
        return;
    address = ip->address;
    connectToTracker = ip->connectToTracker;
    initializeTracker = ip->initializeTracker;
}

TkrStartParams* IPStartParams::MakeNewCopy() const {
    auto* copy = new IPStartParams;
    copy->address = address;
    copy->initializeTracker = initializeTracker;
    return copy;
}

// ---- Ruvav4xxStartParams -------------------------------------------------

void Ruvav4xxStartParams::Serialize(CArchive& ar) {
    SerializeBaseVersion(ar);
    if (ar.IsStoring()) {
        address.Serialize(ar);
        ar << BYTE(1) << inclinationOn;
    } else {
        IPAddressField loaded;
        BYTE version = 0;
        // Starts from the present value, so a version 0 record, which ends at its version byte,
        // leaves inclinationOn unchanged.
        bool inclination = inclinationOn;
        loaded.Serialize(ar);
        ar >> version;
        if (version >= 1)
            ar >> inclination;
        address = loaded;
        inclinationOn = inclination;
    }
}

bool Ruvav4xxStartParams::AssignFrom(const TkrStartParams& other) {
    CopyFieldsFrom(other);
    return true;
}

void Ruvav4xxStartParams::CopyFieldsFrom(const TkrStartParams& other) {
    // The address and the two flags can come from any IP kind; inclinationOn comes only from an
    // object of this kind and otherwise stays.
    IPStartParams::CopyFieldsFrom(other);
    if (const auto* kind = DYNAMIC_DOWNCAST(Ruvav4xxStartParams, &other))
        inclinationOn = kind->inclinationOn;
}

TkrStartParams* Ruvav4xxStartParams::MakeNewCopy() const {
    auto* copy = new Ruvav4xxStartParams;
    copy->address = address;
    copy->initializeTracker = initializeTracker;
    copy->inclinationOn = inclinationOn;
    copy->offerIPDiscovery = offerIPDiscovery;
    return copy;
}

// ---- RuvavLMF1StartParams ------------------------------------------------

void RuvavLMF1StartParams::Serialize(CArchive& ar) {
    SerializeBaseVersion(ar);
    if (ar.IsStoring()) {
        address.Serialize(ar);
        // A field added later goes at the end, with a higher number here and a matching test in
        // the load branch, so that older records stay readable.
        ar << BYTE(2) << serialNumber << useSerialNumber;
    } else {
        IPAddressField loaded;
        BYTE version = 0;
        QString serial = serialNumber;
        std::int32_t use = useSerialNumber;
        loaded.Serialize(ar);
        ar >> version;
        // The tests add up: version 0 gives only the address, version 1 adds the serial number,
        // and version 2 adds useSerialNumber as well. What is absent keeps its present value.
        if (version >= 1)
            ar >> serial;
        if (version >= 2)
            ar >> use;
        address = loaded;
        serialNumber = serial;
        useSerialNumber = use;
    }
}

bool RuvavLMF1StartParams::AssignFrom(const TkrStartParams& other) {
    CopyFieldsFrom(other);
    return true;
}

void RuvavLMF1StartParams::CopyFieldsFrom(const TkrStartParams& other) {
    IPStartParams::CopyFieldsFrom(other);
    if (const auto* kind = DYNAMIC_DOWNCAST(RuvavLMF1StartParams, &other))
        discoveredTrackers = kind->discoveredTrackers;
}

TkrStartParams* RuvavLMF1StartParams::MakeNewCopy() const {
    auto* copy = new RuvavLMF1StartParams;
    copy->address = address;
    copy->connectToTracker = connectToTracker;
    copy->initializeTracker = initializeTracker;
    copy->discoveredTrackers = discoveredTrackers;
    return copy;
}

// ---- RuvavTotalStationStartParams ----------------------------------------

RuvavTotalStationStartParams::RuvavTotalStationStartParams() {
    // A new object starts with this port; loading a record or copying from the same kind replaces
    // it.
    port = kTcpPort;
}

void RuvavTotalStationStartParams::Serialize(CArchive& ar) {
    SerializeBaseVersion(ar);
    if (ar.IsStoring()) {
        address.Serialize(ar);
        ar << BYTE(1) << port << address.a << address.b << address.c << connectToTracker;
    } else {
        IPAddressField loaded;
        BYTE version = 0;
        std::int32_t loadedPort = 0;
        bool connect = false;
        loaded.Serialize(ar);
        // The version is read but not tested, so a record must hold all these fields in this
        // order. The values for a, b and c come after the address's own record and replace
        // whatever that left in them.
        ar >> version >> loadedPort >> loaded.a >> loaded.b >> loaded.c >> connect;
        address = loaded;
        port = loadedPort;
        connectToTracker = connect;
    }
}

bool RuvavTotalStationStartParams::AssignFrom(const TkrStartParams& other) {
    CopyFieldsFrom(other);
    return true;
}

void RuvavTotalStationStartParams::CopyFieldsFrom(const TkrStartParams& other) {
    // Only the same kind is accepted. IPStartParams::CopyFieldsFrom is not called, so the address
    // of another IP kind is not taken over either.
    const auto* kind = DYNAMIC_DOWNCAST(RuvavTotalStationStartParams, &other);
    if (!kind)
        return;
    address = kind->address;
    connectToTracker = kind->connectToTracker;
    port = kind->port;
}

TkrStartParams* RuvavTotalStationStartParams::MakeNewCopy() const {
    auto* copy = new RuvavTotalStationStartParams;
    copy->address = address;
    copy->connectToTracker = connectToTracker;
    copy->port = port;
    return copy;
}

// ---- NBStartParams -------------------------------------------------------

void NBStartParams::Serialize(CArchive& ar) {
    SerializeBaseVersion(ar);
    if (ar.IsStoring()) {
        ar << BYTE(0) << trackerLana << usePCLana << PCLana;
    } else {
        BYTE version = 0;
        // The 32-bit locals fix how many bytes are read. The order is trackerLana, usePCLana,
        // PCLana, as stored, and not the order used in the copy methods below.
        std::int32_t tracker = 0, usePC = 0, pc = 0;
        ar >> version >> tracker >> usePC >> pc;
        trackerLana = tracker;
        usePCLana = usePC;
        PCLana = pc;
    }
}

bool NBStartParams::AssignFrom(const TkrStartParams& other) {
    CopyFieldsFrom(other);
    return true;
}

void NBStartParams::CopyFieldsFrom(const TkrStartParams& other) {
    // An IP kind gives null here, and the present settings stay.
    const auto* kind = DYNAMIC_DOWNCAST(NBStartParams, &other);
    if (!kind)
        return;
    usePCLana = kind->usePCLana;
    PCLana = kind->PCLana;
    trackerLana = kind->trackerLana;
    connectToTracker = kind->connectToTracker;
    initializeTracker = kind->initializeTracker;
}

TkrStartParams* NBStartParams::MakeNewCopy() const {
    auto* copy = new NBStartParams;
    copy->usePCLana = usePCLana;
    copy->PCLana = PCLana;
    copy->trackerLana = trackerLana;
    copy->initializeTracker = initializeTracker;
    return copy;
}
