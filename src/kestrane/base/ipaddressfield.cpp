/*
 * Turns an address of four bytes into dotted text and back, and archives it. Parsing cuts the text
 * at its points and checks each piece with ParseOctet; the members are set only after all four
 * pieces have passed.
 */
#include "kestrane/base/ipaddressfield.h"

#include "framework/archive.h"
#include "ulvo/stringhelper.h"

IMPLEMENT_SERIAL(IPAddressField, CObject, 0)

namespace {

// One octet: a valid number made of decimal digits only (no sign, point
// or exponent), from 0 to 255.
bool ParseOctet(const QString& text, BYTE& out) {
    if (!StringHelper::IsValidNumString(text))
        return false;
    const QString t = text.trimmed();
    int value = 0;
    for (const QChar ch : t) {
        if (ch < u'0' || ch > u'9')
            return false;
        value = value * 10 + ch.digitValue();
        // Tested after each digit, so the value never exceeds 2559 and a long run of digits cannot
        // overflow: 256 goes 2, 25, 256 and stops.
        if (value > 255)
            return false;
    }
    out = static_cast<BYTE>(value);
    return true;
}

} // namespace

void IPAddressField::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << BYTE(0) << a << b << c << d;
    } else {
        // The version carries nothing yet and is not tested.
        BYTE version = 0;
        BYTE na = 0, nb = 0, nc = 0, nd = 0;
        ar >> version >> na >> nb >> nc >> nd;
        a = na;
        b = nb;
        c = nc;
        d = nd;
    }
}

void IPAddressField::CopyFrom(const IPAddressField& other) {
    a = other.a;
    b = other.b;
    c = other.c;
    d = other.d;
}

QString IPAddressField::GetAsString() const {
    return QString::asprintf("%d.%d.%d.%d", a, b, c, d);
}

bool IPAddressField::SetFromString(const QString& text) {
    BYTE parsed[4] = {};
    QString rest = text;
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = rest.indexOf(u'.');
        if (dot < 0 || !ParseOctet(rest.left(dot), parsed[i]))
            return false;
        rest = rest.mid(dot + 1);
    }
    // What follows the third point must be one whole octet: 1.2.3.4.5 leaves 4.5 here, which is
    // refused because a point is no digit.
    if (!ParseOctet(rest, parsed[3]))
        return false;
    a = parsed[0];
    b = parsed[1];
    c = parsed[2];
    d = parsed[3];
    return true;
}
