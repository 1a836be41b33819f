#pragma once
// An IPv4 address a.b.c.d as the start parameters keep and archive it.
#include "framework/object.h"
#include "framework/types.h"

#include <QString>

class IPAddressField : public CObject {
    DECLARE_SERIAL(IPAddressField)
public:
    IPAddressField() = default;
    IPAddressField(BYTE a, BYTE b, BYTE c, BYTE d) : a(a), b(b), c(c), d(d) {}
    IPAddressField(const IPAddressField& other) : CObject() { CopyFrom(other); }
    IPAddressField& operator=(const IPAddressField& other) {
        CopyFrom(other);
        return *this;
    }

    // Its version byte 0, then the four bytes: five bytes in all.
    void Serialize(CArchive& ar) override;
    virtual void AssertValid() const {}
    virtual void Dump() const {}
    virtual void CopyFrom(const IPAddressField& other);
    virtual void Spare() {}

    QString GetAsString() const;
    // Four dotted decimal octets, each 0 to 255. A text that does not parse
    // leaves the address as it was.
    bool SetFromString(const QString& text);

    bool operator==(const IPAddressField& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d;
    }

    BYTE a = 0;
    BYTE b = 0;
    BYTE c = 0;
    BYTE d = 0;
};
