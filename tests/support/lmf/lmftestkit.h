#pragma once
// What the LMF driver tests share: the reflector definitions they make
// active, the simulator's calls by prefix and the controller's profiles by
// name.
#include "framework/ui/messagebox.h"
#include "kestrane/base/faceoffset.h"
#include "kestrane/base/reflector.h"
#include "kestrane/checks/dlevelmonitor.h"
#include "vendor/lmf/lmfobjects.h"
#include "vendor/lmf/simtracker.h"

#include <QApplication>
#include <QStringList>

inline Reflector User3D(double admOffset) {
    Reflector r;
    r.name = QStringLiteral("User SMR");
    r.isMfcr = false;
    r.distanceOffset = admOffset;
    return r;
}

inline Reflector Maker3D(double admOffset) {
    Reflector r = User3D(admOffset);
    r.name = QStringLiteral("Maker SMR");
    r.isMfcr = true;
    return r;
}

inline Reflector Probe(std::int32_t tipKind) {
    Reflector r;
    r.name = QStringLiteral("Probe~Tip");
    r.is6D = true;
    r.targetCode = tipKind;
    return r;
}

// A 6D definition whose face 2 has been measured: 0.1 m up the Z axis.
inline Reflector ProbeWithFace() {
    Reflector r = Probe(999);
    FaceOffset face;
    face.id = 2;
    face.name = QStringLiteral("Face Two");
    face.isDefined = true;
    face.transform.SetTranslation(0.0, 0.0, 0.1);
    r.faceOffsets->AddOffset(face);
    r.currentFaceId = 2;
    return r;
}

// A stationary 6D point 5 m out at 30 and 80 degrees with its standard
// deviations and RMS error.
inline lmf::SimResult PreciseSixDResult() {
    return {.kind = lmf::SimResult::Point6D,
            .horizontalAngle = 30.0,
            .verticalAngle = 80.0,
            .distance = 5.0,
            .distanceDeviation = 0.00002,
            .horizontalDeviation = 0.0001,
            .verticalDeviation = 0.0002,
            .rmsError = 0.00003};
}

// The simulator's calls that start with `prefix`, in order.
inline QStringList SimCallsStartingWith(const lmf::SimTracker& sim, const QString& prefix) {
    QStringList calls;
    for (const QString& entry : sim.Log())
        if (entry.startsWith(prefix))
            calls.append(entry);
    return calls;
}

// The controller's first profile of that name, or none.
inline lmf::LmfPtr<lmf::LmfMeasurementProfile>
ProfileNamed(const lmf::LmfPtr<lmf::LmfTracker>& tracker, const QString& name) {
    const auto profiles = tracker->Measurement()->Profiles();
    for (qint32 i = 0; i < profiles->Count(); ++i)
        if (profiles->Item(i)->Name() == name)
            return profiles->Item(i);
    return {};
}

// The event interfaces a simulated tracker's log shows joined ("advise") or
// let go ("unadvise"), in order.
inline QStringList AdvisedInterfaces(const QStringList& log, const QString& kind) {
    QStringList iids;
    for (const QString& entry : log)
        if (entry.startsWith(kind + QLatin1Char(' ')))
            iids.append(entry.section(QLatin1Char(' '), 1));
    return iids;
}

// The level-monitor windows open now.
inline int OpenLevelMonitors() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<DLevelMonitor*>(widget) && widget->isVisible() ? 1 : 0;
    return count;
}

// The boxes a script answered, each as "caption: text".
inline QStringList ShownBoxes(const MessageBoxScript& boxes) {
    QStringList shown;
    for (const auto& box : boxes.Boxes())
        shown.append(box.caption + QStringLiteral(": ") + box.text);
    return shown;
}
