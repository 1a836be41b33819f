#pragma once
// Packets as text, from their field tables: one readable line
// ("VXIPFlags flag1=5 flag2=1", "#n" after the class name for a request
// number), one JSON object per line, and the parser of the readable form.
#include "framework/object.h"

#include <QString>
#include <memory>

namespace PacketText {

// "Class #n field=value ..." with each value in compact JSON; "#n" only for
// a non-zero request number. A class that is no packet prints its name only.
QString Readable(const CObject& packet);
// {"class":"...","request":n,"fields":{...}} with the fields in table order.
QString Json(const CObject& packet);

// Builds a packet from a readable line. Fields left out keep their defaults.
// Null with the reason in error for an unknown or non-packet class, an
// unknown field, or a value that does not fit its field.
std::unique_ptr<CObject> Parse(const QString& line, QString* error);

} // namespace PacketText
