#include "kestrane/checks/drift.h"

#include "framework/archive.h"
#include "kestrane/checks/ddrift.h"
#include "ulvo/ulvolang.h"

#include <QSet>

IMPLEMENT_SERIAL(Drift, OpCheck, 0)

namespace {
constexpr BYTE kRecordVersion = 0;
} // namespace

Drift::Drift() : Drift(nullptr) {}

Drift::Drift(TrackerWrapper* wrapper) : OpCheck(wrapper), refPts(RUNTIME_CLASS(DriftData)) {
    GetAcquisition()->name = UlvoLang.Translate(QStringLiteral("Drift Acquisition"));
}

Drift::~Drift() = default;

void Drift::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        OpCheck::Serialize(ar);
        refPts.Serialize(ar);
        ar << kRecordVersion;
        return;
    }
    LoadedBase loaded = LoadBase(ar);
    // Read into an array of its own, so a record that fails leaves the
    // points held as they were.
    UlvoObArray<DriftData> points(RUNTIME_CLASS(DriftData));
    points.Serialize(ar);
    // Each point is used and deleted on its own: a null entry or one
    // object at two places would be used or deleted after it went.
    QSet<const DriftData*> seen;
    for (int i = 0; i < points.GetSize(); ++i) {
        const DriftData* point = points.GetAt(i);
        if (!point || seen.contains(point))
            ar.Fail(CArchiveException::badIndex,
                    QStringLiteral("drift point %1 is missing or held twice").arg(i));
        seen.insert(point);
    }
    BYTE version = 0;
    ar >> version;
    CommitBase(loaded);
    refPts.DeleteAll();
    while (!points.IsEmpty())
        refPts.Add(points.TakeAt(0));
}

bool Drift::RunCheck(UBProcessor* processor) {
    DDrift dlg(GetTrackerWrapper(), processor, this);
    return dlg.RunModal() == IDOK;
}

void Drift::ClearRefPts() {
    refPts.DeleteAll();
}
