/*
 * Stores and loads one perimeter with its two flags ahead of the points; the load fills a fresh
 * object, so an exception midway does not leave this perimeter with new flags and old points.
 */
#include "ostwick/scanperimeter.h"

#include "framework/archive.h"
#include "ostwick/ostwickrecord.h"

IMPLEMENT_SERIAL(ScanPerimeter, CObject, 0)

namespace {
constexpr BYTE kPerimeterVersion = 0;
} // namespace

void ScanPerimeter::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kPerimeterVersion << perimeterFlag << newPerimeter;
        OstwickRecord::StorePoints(ar, points);
        return;
    }
    TransactionalLoad(*this, [&](ScanPerimeter& fresh) {
        OstwickRecord::ReadVersion(ar, kPerimeterVersion, "ScanPerimeter");
        ar >> fresh.perimeterFlag >> fresh.newPerimeter;
        fresh.points = OstwickRecord::LoadPoints(ar);
    });
}
