/*
 * Sets up, stores and runs the reflector-centre check. RunCheck needs a tracker service and hands
 * this object to a modal dialog, while Serialize also works without one.
 */
#include "kestrane/checks/reflectorcenter.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "kestrane/checks/dreflectorcenter.h"
#include "ulvo/ulvolang.h"

IMPLEMENT_SERIAL(ReflectorCenter, OpCheck, 0)

namespace {
constexpr BYTE kRecordVersion = 0;
} // namespace

ReflectorCenter::ReflectorCenter() : ReflectorCenter(nullptr) {}

ReflectorCenter::ReflectorCenter(TrackerWrapper* wrapper) : OpCheck(wrapper) {
    GetAcquisition()->name = UlvoLang.Translate(QStringLiteral("Reflector Center Baseline"));
    GetSecondAcquisition()->name = UlvoLang.Translate(QStringLiteral("Reflector Center"));
}

ReflectorCenter::~ReflectorCenter() = default;

void ReflectorCenter::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        OpCheck::Serialize(ar);
        results.Serialize(ar);
        ar << kRecordVersion;
        return;
    }
    // The base part and the log are read into temporaries and put in place together after the last
    // byte, so a read that throws leaves both the acquisitions and the results unchanged. The byte
    // follows the log and must be read to reach the next object.
    LoadedBase loaded = LoadBase(ar);
    LogWrapper loadedResults;
    loadedResults.Serialize(ar);
    BYTE version = 0;
    ar >> version;
    CommitBase(loaded);
    results = loadedResults;
}

bool ReflectorCenter::RunCheck(UBProcessor* processor) {
    TrackerWrapper* wrapper = GetTrackerWrapper();
    if (!wrapper) {
        AppLog::Warning(
            QStringLiteral("Reflector-centre check: no tracker service; the check does not run."));
        return false;
    }
    DReflectorCenter dlg(wrapper, processor, this);
    return dlg.RunModal() == IDOK;
}
