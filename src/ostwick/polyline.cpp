/*
 * Stores and loads one poly-line in a fixed field order; a load writes only to the fresh object,
 * so a record that breaks off midway does not leave this line half read.
 */
#include "ostwick/polyline.h"

#include "framework/archive.h"
#include "ostwick/ostwickrecord.h"

IMPLEMENT_SERIAL(PolyLine, CObject, 0)

namespace {
constexpr BYTE kPolyLineVersion = 0;
} // namespace

void PolyLine::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kPolyLineVersion << newLine;
        OstwickRecord::StorePoints(ar, points);
        return;
    }
    TransactionalLoad(*this, [&](PolyLine& fresh) {
        OstwickRecord::ReadVersion(ar, kPolyLineVersion, "PolyLine");
        ar >> fresh.newLine;
        fresh.points = OstwickRecord::LoadPoints(ar);
    });
}
