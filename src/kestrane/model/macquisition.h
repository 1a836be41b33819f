#pragma once
// How the tracker collects observations for one measurement: the settings
// every acquisition shares. Each concrete acquisition adds its own cells and
// fixes its acquisition mode, by which the process control picks the
// process that runs it. Lengths are metres.
#include "kestrane/model/mentity.h"
#include "kestrane/model/mparam.h"
#include "ostwick/geometrytrigger.h"
#include "ostwick/projectionplane.h"
#include "ostwick/scanpolylines.h"
#include "ostwick/scanregions.h"
#include "ulvo/vxipgeom.h"

class MAcquisition : public MEntity {
    DECLARE_SERIAL(MAcquisition)
public:
    // -1 for the base and for acquisitions no process runs.
    static constexpr int AcmodeNone = -1;

    MAcquisition();
    MAcquisition(const MAcquisition& other);
    ~MAcquisition() override;

    // Name, type name, the nine cells, image index, acquisition mode and
    // loop flag; not the embedded geometry.
    MAcquisition& operator=(const MAcquisition& other);
    MAcquisition& operator=(const MEntity& other) override;
    MAcquisition* MakeNew() const override;
    // A new default acquisition, as MakeNew.
    MAcquisition* MakeNewCopy() const override;

    void SetNamesForTranslation() override;

    int GetAcmode() const { return m_acmode; }
    // Any value is stored.
    void SetAcmode(int acmode) { m_acmode = acmode; }
    int GetImageIndex() const { return m_imageIndex; }

    // The geometry trigger's dialog; its answer.
    bool PopGeomTriggerDlg(bool& sendPlanes, bool& sendCylinders);
    // Takes the host's plane as the projection plane; true.
    bool SetPlaneProjectionFrame(VXIPGeomPlane& plane);

    MParamInt samplesPerPt;
    MParamInt points;
    MParamDouble delayBeforeMeas;
    MParamDouble sampleRate; // hertz
    MParamBool sampleOnController;
    MParamCombo startTrigger; // " button/delay", " button/stable"
    MParamCombo stopTrigger;  // " # points", " beam break", " loop"
    MParamBool pauseAtBeamBreak;
    MParamBool stableRecovery;
    // Set by the host toolbar with the stop trigger " loop"; read by the
    // spatial scan.
    bool loop = false;
    GeometryTrigger geometryTrigger;
    ProjectionPlane projectionPlane;
    ScanRegions scanRegions;
    ScanPolyLines scanPolyLines;
    // Host geometry; neither copied nor stored here.
    VXIPGeomArray hostArray;
    VXIPGeomCircle hostCircle;
    VXIPGeomSlot hostSlot;
    VXIPGeomSphere hostSphere;

protected:
    void SerializeRecord(EntityRecord& record) override;

    int m_imageIndex = -1;
    int m_acmode = AcmodeNone;
};
