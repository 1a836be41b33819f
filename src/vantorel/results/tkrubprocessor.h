#pragma once
// The program's result processor: one per measurement. It turns every result
// the tracker service hands it (discrete points, controller-sampled points,
// hidden points, 6D frames, scan batches, update samples) into the
// instrument's host sends, guided by the profile's operation, fits the
// operation's auxiliary planes as their points come in, and fits and sends
// the geometry once the measurement has ended.
//
// Units: the tracker service's lengths are metres, angles degrees; every
// length handed to the instrument is inches. The offsets are kept in metres
// and cross as single-precision inches.
#include "kestrane/base/vxdhvinches.h"
#include "kestrane/core/ubprocessor.h"
#include "ulvo/transform.h"
#include "ulvo/vectorarray.h"

#include <QString>
#include <QStringList>

class DMSLog;
class GeomFit;
class MOperation;
class MTarget;
class PlaneHolder;
class VXInstBase;
class VXTrackerLink;

class TkrUBProcessor : public UBProcessor {
public:
    TkrUBProcessor(VXInstBase* instrument, MOperation* operation, bool quietMode, bool quietModeMin,
                   double quietModeMinVal);
    ~TkrUBProcessor() override;

    void SetBasePointName(const QString& name) { basePointName = name; }
    const QString& GetBasePointName() const { return basePointName; }
    void SetTwoShots(bool on) { twoShots = on; }
    bool GetTwoShots() const { return twoShots; }
    // Discrete and hidden points the measurement took, whatever became of
    // them after.
    int GetPointsTaken() const { return m_pointsTaken; }
    double GetRadialOffset() override { return radialOffset; }
    double GetPlanarOffset() override { return planarOffset; }

    // The discrete-point road.
    bool ProcessDiscretePt(double ppm, Vector& xyz, Vector& polar, double& rms, Vector& rotation,
                           int& rejected, bool sigmaFilter, double sigma, bool site,
                           bool dhvFromXyz, bool unwrapped, const QString& note) override;
    bool ProcessDiscretePtSampledOnController(double ppm, double rms, const QString& note,
                                              const QString& extraNote, Vector& xyz, Vector& polar,
                                              Vector& rotation, bool site, bool unwrapped) override;
    bool ProcessHiddenPt(const Vector& xyz, const Vector& polar, const double& planar,
                         const double& radial, const QString& note, bool sendTopAndBottom,
                         const Vector& top, const Vector& bottom) override;
    bool ProcessFrame(Transform& frame, QString& name, QStringList& notes, int probeModel,
                      bool description) override;

    // Scans and the update stream.
    void OnScanData(TkrDataSet& batch) override;
    bool OnCrossPt(const TkrData& sample, const QString& name, const double& planar,
                   const double& radial) override;
    bool SendUpdate(const TkrData& sample) override;
    void OnRequestMeasureDuringUpdate() override;

    // Geometry after the measurement and the auxiliary planes' fits.
    bool MakeGeometry();
    bool FitGeometry(GeomFit& fit, QStringList& notes, QString& name, bool showDialog);
    bool MakePlane();
    bool MakeCircle();
    bool MakeSphere();
    bool MakeCylinder();
    bool MakeLine();
    bool MakeParaboloid();
    bool MakeOperationPlanes();
    bool FitProjectionPlane() override;
    bool FitShiftPlane() override;
    bool FitShankPlane() override;
    bool FitPlane1() override;
    bool FitPlane2() override;
    bool FitPlane3() override;
    bool FitSPCircIntersectionPlane() override;
    bool SendPlanePoints(const QString& planeName);

    // What the operation asks of the measurement, in the order the tracker
    // service's table lists them.
    void OnReportDataAvailable(const QStringList& lines) override;
    double GetInstScaleFactor() override;
    bool SendingPts() override;
    bool SendingUpdates() override;
    bool SendingFrameUpdates() override;
    bool SendingCloudPts() override;
    bool SendingAutoProxPts() override;
    int GetCloudBufferSize() override;
    bool PollingOnly() override;
    bool OpIs6D() override;
    bool Sending6DUpdates() override;
    bool MeasuringProjectionPlane() override;
    bool IsProjectedPlanePoint() override;
    int ProjectionPlanePtsNeeded() override;
    bool MeasuringShiftPlane() override;
    int ShiftPlanePtsNeeded() override;
    bool IsShiftPlanePoint() override;
    bool IsShankPoint() override;
    bool MeasuringShankPlane() override;
    bool IsShankPlanePoint() override;
    bool ShankMeasHasPlaneDefined() override;
    int ShankPlanePtsNeeded() override;
    void OnActiveRemoteChanged(const QString& name) override;
    void OnDoneWithFrameSampling() override;
    bool Is3PlanePoint() override;
    bool MeasuringPlane1() override;
    int Plane1PtsNeeded() override;
    bool MeasuringPlane2() override;
    int Plane2PtsNeeded() override;
    bool MeasuringPlane3() override;
    int Plane3PtsNeeded() override;
    bool IsSPCircleMeas() override;
    bool SPCircMeasHasPlaneDefined() override;
    bool MeasuringSPCircIntersectionPlane() override;
    int SPCircIntersectionPlanePtsNeeded() override;
    bool OpSetToSendProjectionPlane() override;
    bool IsSendPointsOp() override;

    // The host's tracker status: RMS in metres, its state, and the
    // measurement's progress as the state number.
    void OnRMSUpdate(const double& rms) override;
    void OnWaitingForMove() override;
    void OnWaitingForStable() override;
    void OnMeasuring() override;

    // Check results go to the instrument's check logs.
    void OnBirdBathDataAvailable(const QStringList& lines) override;
    void OnADMDataAvailable(const QStringList& lines) override;
    void OnOpsDataAvailable(const QStringList& lines) override;

private:
    // Which kind of discrete point the shared road handles.
    struct PointInput;

    bool DiscreteRoad(PointInput& in);
    bool MainRoads(PointInput& in);
    bool SinglePointCircleRoad(PointInput& in, bool& done);
    bool FramesToSendRoad(const Transform& frame, Vector& polar, QStringList& notes, double rms,
                          int rejected, const QString& note, bool originSite);
    bool ShankRoad(PointInput& in);
    // The instrument's tracker operations, or null after logging that the
    // processor's instrument has none (it is no tracker, or there is none).
    VXTrackerLink* Link(const char* operation);
    // Sets the status record's state number and sends the status.
    void SendStateNumber(int state);
    // The instrument's check logs, or null after logging why there are none.
    DMSLog* CheckLog();
    // Reads the active target's offsets in place (none: both stay).
    void RefreshOffsets();
    // Shank radius and probe-radius overrides of an auto-proximity or shank
    // operation, as at construction.
    void ApplyProbeOffsets(const MTarget* target);
    void PrepareInches();
    bool FitAuxiliaryPlane(PlaneHolder& plane, const QString& title);
    bool SendAuxiliaryPlane(PlaneHolder& plane, const QString& suffix);
    QString GroupName();
    QString DescriptionLines(const QString& separator);
    int FramesToSend() const;

    VXInstBase* instrument;
    MOperation* operation;
    VectorArray fitPoints;
    QString basePointName;
    bool twoShots;
    double radialOffset;
    double planarOffset;
    QString startTargetName;

    // The instrument's link, found once.
    VXTrackerLink* m_link = nullptr;
    // Offsets and weather as the instrument's senders take them.
    float m_radialInches = 0.0f;
    float m_planarInches = 0.0f;
    float m_temperature = 0.0f;
    float m_pressure = 0.0f;
    float m_humidity = 0.0f;
    // A scan batch's arrays, sized once per batch and kept for the next.
    VectorArray m_xyz;
    VXdhvInchesArray m_polars;
    DoubleArray m_times;
    TransformArray m_frames;
    // The frames road's lists: raw frames, offset frames, offset origins.
    TransformArray m_rawFrames;
    TransformArray m_offsetFrames;
    VXdhvInchesArray m_origins;
    // A scan batch of which no point could be projected or shifted: told to
    // the host once, and the measurement fails.
    bool m_noPlanePoints = false;
    void ReportNoPlanePoints(const QString& line);
    int m_pointsTaken = 0;
    // Whether the point's samples are all finite positions (and rotations,
    // where they carry one). A point with one that is not is refused before
    // anything is worked out from it: its samples are dropped, one log line
    // says why and the host hears that the point was not measured.
    bool TakesSamples();
    // Whether a computed point is finite; one that is not is refused as
    // above.
    bool TakesPoint(const Vector& xyz, const Vector& polar);
    void RefuseNonFinitePoint();
};
