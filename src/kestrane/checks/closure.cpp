/*
 * Runs the closure dialog modally for the check and counts it as passed only when the dialog ends
 * with OK.
 */
#include "kestrane/checks/closure.h"

#include "kestrane/checks/dclosure.h"
#include "ulvo/ulvolang.h"

IMPLEMENT_SERIAL(Closure, OpCheck, 0)

namespace {
constexpr BYTE kRecordVersion = 0;
} // namespace

Closure::Closure() : Closure(nullptr) {}

Closure::Closure(TrackerWrapper* wrapper) : OpCheck(wrapper) {
    GetAcquisition()->name = UlvoLang.Translate(QStringLiteral("Closure Acquisition"));
}

Closure::~Closure() = default;

void Closure::Serialize(CArchive& ar) {
    SerializeBaseAndVersion(ar, kRecordVersion);
}

bool Closure::RunCheck(UBProcessor* processor) {
    // The dialog is a local, destroyed before the caller receives the answer.
    DClosure dlg(GetTrackerWrapper(), processor, this);
    return dlg.RunModal() == IDOK;
}
