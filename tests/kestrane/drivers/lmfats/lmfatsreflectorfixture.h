/*
 * Gives the reflector tests a driver attached to an empty simulated controller, together with
 * short ways to fill that controller and to read the driver's library. A test adds targets to the
 * simulator, calls Reload and compares the names, types and active flags that result. Targets have
 * to be on the controller before their constants are set, because the constant is written through
 * the driver's own target list.
 */
#pragma once
// A driver of each row attached to its simulated tracker with an empty
// target list, and what the reflector tests ask of its library.
#include "kestrane/base/faceoffset.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "lmfatsfixture.h"
#include "vendor/lmf/connectionpoints.h"

// The beep that goes with a definition made active.
inline const QString kAnnounced = QStringLiteral("64");

class LmfAtsLibraryTest : public LmfAtsDriverTest {
public:
    void SetUp() override {
        LmfAtsDriverTest::SetUp();
        Attach();
        // Cleared after attaching, so that the definitions a reload makes come from the targets
        // the test itself adds.
        sim->ClearTargets();
    }
    // The definition of that name is the only active one.
    void MakeActive(const QString& name) {
        // Writes the flag of each definition, so a name that is not in the library leaves none
        // active.
        for (int i = 0; i < Library().GetCount(); ++i)
            Library().GetAt(i)->isActive = Library().GetAt(i)->name == name;
    }
    // A new driver on fresh trackers, for the next case.
    void Fresh() {
        // Called by hand within one test; googletest's own TearDown later pairs with the last
        // SetUp. The recorded calls are cleared last, which also drops those made while attaching.
        TearDown();
        SetUp();
        callback.calls.clear();
    }
    ReflectorWrapper& Library() { return *driver->reflectors; }
    static void Deliver() {
        // The library's events go first, since handling them can post the Qt messages that the
        // next line sends.
        lmf::DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
    }
    QStringList MakerNames() {
        QStringList names;
        Library().GetMfcrDefNames(names);
        return names;
    }
    QStringList AllNames() {
        QStringList names;
        for (int i = 0; i < Library().GetCount(); ++i)
            names.append(Library().GetAt(i)->name);
        return names;
    }
    QStringList ActiveNames() {
        QStringList names;
        for (int i = 0; i < Library().GetCount(); ++i)
            if (Library().GetAt(i)->isActive)
                names.append(Library().GetAt(i)->name);
        return names;
    }
    // Returns null when no definition has the name. Look the definition up again after a reload
    // instead of keeping the pointer.
    Reflector* Stored(const QString& name) {
        for (int i = 0; i < Library().GetCount(); ++i)
            if (Library().GetAt(i)->name == name)
                return Library().GetAt(i);
        return nullptr;
    }
    void AddDefinition(const QString& name, bool maker, bool withFaceOffsets = false) {
        Reflector definition;
        definition.name = name;
        definition.isMfcr = maker;
        if (withFaceOffsets) {
            FaceOffset offset;
            definition.faceOffsets->AddOffset(offset);
        }
        Library().AddReflector(definition);
    }
    void SetConstant(const QString& target, double metres) {
        driver->m_pLmfTracker->Targets()
            ->FindByName(target)
            .Query<lmf::LmfReflector>()
            ->AdmOffset()
            ->SetValue(metres);
    }
    bool Reload(bool notify = true) {
        // Counts taken after this call cover this one reload and nothing from the arrangement
        // before it.
        callback.calls.clear();
        const bool reloaded = driver->ReloadMfcrReflectorsAndProbes(notify);
        Deliver();
        return reloaded;
    }
    // The controller every driver lists alike; the scan targets come last.
    void DescribeController() {
        sim->AddReflector("RRR 1.5in", 0.01905);
        sim->AddReflector("Cateye 0.5in", 0.0127);
        sim->AddReflector("RRR 0.875in", 0.0111);
        sim->AddReflector("RRR 0.5in", 0.00635);
        sim->AddScanTarget("Surf A", lmf::SimTargetKind::Surface);
        // A sphere is given by its diameter: 0.0381 here becomes a radius of 0.01905 in the
        // library. Tip diameters are halved in the same way, 0.006 to 0.003.
        sim->AddScanTarget("Sphere 1.5", lmf::SimTargetKind::Sphere, 0.0381);
        sim->AddProbe("LAS 1", {}, 0);
        sim->SetProbeProduct("LAS 1", "LAS XL", true);
        sim->AddProbe("TP", {{"T1", 999}, {"T2", 2}}, 2);
        sim->SetProbeProduct("TP", "T-Probe II", true);
        sim->SetTipGeometry("TP", "T1", 0.006, 0.0, true);
        sim->SetTipGeometry("TP", "T2", 0.004, 0.0, false);
        sim->AddProbe("TP0", {}, 0);
        sim->SetProbeProduct("TP0", "T-Probe II", false);
        sim->AddProbe("BP", {{"B1", 1}, {"B2", 3}}, 0);
        sim->SetProbeProduct("BP", "B-Probe", true);
        sim->SetTipGeometry("BP", "B2", 0.008, 0.0, false);
        sim->AddScanTarget("Scan P", lmf::SimTargetKind::PlainScan);
        sim->AddScanTarget("Scan V", lmf::SimTargetKind::ValueScan, 2.5);
        // Set once the reflectors exist, because SetConstant looks them up by name.
        SetConstant("Cateye 0.5in", 0.03);
        SetConstant("RRR 0.875in", 0.01);
    }
};
