#pragma once
// What is done with the points an acquisition delivers: the settings every
// operation shares, its geometry members and the flags that tell the result
// processing which kind of operation it is. Lengths are metres.
#include "kestrane/model/mentity.h"
#include "kestrane/model/mparam.h"
#include "ostwick/projectionplane.h"
#include "ostwick/shankpoint.h"
#include "ostwick/shiftplane.h"
#include "ostwick/singlepointcircle.h"
#include "plimbar/gfitprofile.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "ulvo/vxipgeom.h"

class MOperation : public MEntity {
    DECLARE_SERIAL(MOperation)
public:
    MOperation();
    MOperation(const MOperation& other);
    ~MOperation() override;

    // Name, type name, image index, the kind flags except the three-plane
    // and shank flags, the frames, probe name and radius, and the cells
    // "Frames To Send ", "Lock Radius", "Locked Radius", "Patch Shift",
    // "Shift Value", "Use Shank", "Override Shank Rad", "Shank Radius".
    MOperation& operator=(const MOperation& other);
    MOperation& operator=(const MEntity& other) override;
    MOperation* MakeNew() const override;
    // A new default operation, as MakeNew.
    MOperation* MakeNewCopy() const override;

    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    // The fit profile the operation fits with.
    virtual GFitProfile& Getfp();
    virtual bool IsSendPointsOp();
    // The fit profile's settings dialog; 0 when the operation fits nothing.
    virtual int PopFitParamsDlg();

    bool SendPoints() const { return m_sendPoints; }
    bool SendUpdates() const { return m_sendUpdates; }
    bool SendCloudPts() const { return m_sendCloudPts; }
    bool SendFrames() const { return m_sendFrames; }
    bool SendFrameUpdates() const { return m_sendFrameUpdates; }
    bool PollOnly() const { return m_pollOnly; }
    bool NeedStoredData() const { return m_needStoredData; }
    bool AutoProx() const { return m_autoProx; }
    bool IsSinglePointCircle() const { return m_singlePointCircle; }
    bool IsPlaneProjection() const { return m_planeProjection; }
    bool Is3PlanePoint() const { return m_3PlanePoint; }
    bool IsPlaneShift() const { return m_planeShift; }
    bool IsShankMeas() const { return m_shankMeas; }

    int GetCloudBufferSize() const { return bufferSize.GetValue(); }
    int GetImageIndex() const { return m_imageIndex; }
    // -1 none, else the fit type (GFitType) of the geometry fitted.
    int GetFitGeometryKind() const { return m_fitGeometryKind; }

    // Offset frame = inverse(measured frame) x the reference frame's pose.
    bool SetOffsetFrame();
    // measured x offset frame.
    Transform GetOffsetMeasuredFrame(const Transform& measured) const;
    // The origin of measured x offset frame; the probe radius through radius.
    Vector GetOffsetMeasuredFrameOriginAndProbeRadius(const Transform& measured,
                                                      double& radius) const;

    // Each takes the host's plane into the named plane member and clears
    // its fit-to-points mark; true.
    bool SetPlane1(VXIPGeomPlane& plane);
    bool SetPlane2(VXIPGeomPlane& plane);
    bool SetPlane3(VXIPGeomPlane& plane);
    bool SetPlaneProjectionFrame(VXIPGeomPlane& plane);
    bool SetShankMeasPlane(VXIPGeomPlane& plane);
    bool SetShiftPlane(VXIPGeomPlane& plane);
    bool SetSinglePtCircleFrame(VXIPGeomPlane& plane);

    MParamBool showFitDialog;
    MParamBool makeCardinalPts;
    MParamBool makeGeometry;
    MParamBool makeOffsetPts;
    MParamBool sendMeasuredPoints;
    MParamInt bufferSize;
    MParamDoubleLength rmsRejectionTol;
    MParamButton fitProfileButton;
    MParamButton offsetFrameButton;
    MParamCombo framesToSend;
    MParamButton intersectionPlaneButton;
    MParamButton projectionPlaneButton;
    MParamBool lockRadius;
    MParamDoubleLength lockedRadius;
    MParamButton shankPlaneButton;
    MParamButton plane1Button;
    MParamButton plane2Button;
    MParamButton plane3Button;
    MParamButton shiftPlaneButton;
    MParamDoubleLength patchShift;
    MParamDoubleLength shiftValue;
    MParamBool useShank;
    MParamBool overrideShankRad;
    MParamDoubleLength shankRadius;

    GFitProfile fitProfile;
    VXIPGeomFrame referenceFrame; // its name is the offset frame's name
    Transform measuredFrame;
    QString probeName;
    Transform offsetFrame;
    double probeRadius = 0.0;
    SinglePointCircle singlePointCircle;
    ProjectionPlane projectionPlane;
    ShankPoint shankPoint;
    ProjectionPlane plane1;
    ProjectionPlane plane2;
    ProjectionPlane plane3;
    ShiftPlane shiftPlane;

protected:
    void SerializeRecord(EntityRecord& record) override;

    int m_fitGeometryKind = GFitNone;
    int m_imageIndex = 1;
    bool m_sendPoints = false;
    bool m_sendUpdates = false;
    bool m_sendCloudPts = false;
    bool m_sendFrames = false;
    bool m_sendFrameUpdates = false;
    bool m_pollOnly = false;
    bool m_needStoredData = false;
    bool m_autoProx = false;
    bool m_singlePointCircle = false;
    bool m_planeProjection = false;
    bool m_3PlanePoint = false;
    bool m_planeShift = false;
    bool m_shankMeas = false;
};
