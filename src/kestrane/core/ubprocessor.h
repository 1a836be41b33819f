#pragma once
// The result processor a measurement runs with: it collects the driver's
// samples of a point, averages them with an optional sigma filter, checks
// the point's RMS against a tolerance in parts per million and asks the
// operator when the tolerance is exceeded. The program derives from it for
// each request and overrides the virtual operations; the base forms below
// are what the tracker service's own processors run.
//
// Units: the samples carry distance in metres and angles in degrees, their
// Cartesian point in inches. GetSinglePointResultsFromTkrData and
// GetSingleFrameResultsFromTkrData give xyz in inches, dhv in metres and
// degrees and the position RMS in metres on every path; the rotation and
// its RMS are in degrees. Tolerances, the quiet-mode minimum value and the
// RMS given to CheckDiscretePtTolAndConfirm are metres.
//
// An RMS that cannot be formed (fewer than two samples left to form it) is
// not available: the results operations say so through rmsAvailable and
// give NaN as its value; the tolerance check treats it as exceeding every
// tolerance.
#include "framework/object.h"
#include "kestrane/base/tkrdataset.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "ulvo/weatherman.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class TkrData;
class TrackerWrapperLink;
class VectorArray;

class UBProcessor : public CObject {
public:
    UBProcessor(bool quietMode, bool quietModeMin, double quietModeMinVal);
    ~UBProcessor() override;
    UBProcessor(const UBProcessor&) = delete;
    UBProcessor& operator=(const UBProcessor&) = delete;

    void AddPtToProcessDataSet(const TkrData& point);
    void AddPtToStoredDataSet(const TkrData& point);
    void AppendProcessDataSet(const TkrDataSet& points);
    void AppendStoredDataSet(const TkrDataSet& points);
    void SetProcessDataSet(const TkrDataSet& points);
    void SetStoredDataSet(const TkrDataSet& points);
    void ClearProcessDataSet();
    void ClearStoredDataSet();
    // Empties the sample set.
    void ClearTkrDataSet();
    TkrDataSet& GetProcessDataSet() { return m_processSet; }
    // The samples of the point being measured.
    TkrDataSet& GetTkrDataSet() { return m_sampleSet; }
    // Samples or points taken so far.
    int GetPointsReceived() const { return m_pointsReceived; }
    // Points sent to the host; the program's processor counts each one as it
    // sends it, the base sends none.
    int GetPointsSent() const { return m_pointsSent; }
    TkrDataSet& GetStoredDataSet() { return m_storedSet; }
    // The weather record kept with the processor; the wrapper reads the
    // weather into it before a measurement.
    WeatherMan& GetWeatherMan() { return m_weather; }
    // Moves every point of from into the stored set; from ends empty.
    void HandOffDataSet(TkrDataSet& from);
    bool ShaveStoredData(std::int64_t count);
    // Each fills out with the XYZ (inches) of the stored or sample points
    // and returns the count.
    int XYZVecArrayFromStoredData(VectorArray& out) const;
    int XYZVecArrayFromTkrData(VectorArray& out) const;

    bool GetQuietMode() const { return m_quietMode; }
    bool GetQuietModeMin() const { return m_quietModeMin; }
    double GetQuietModeMinVal() const { return m_quietModeMinVal; }
    // A tolerance dialog was shown during the last check.
    bool ErrorWasReported() const { return m_errorWasReported; }

    void SetConfigAndMeasTimeOut(bool enabled, double seconds);
    void GetConfigAndMeasTimeOut(bool& enabled, double& seconds) const;

    // Set by the running process; not owned.
    void SetTrackerWrapper(TrackerWrapperLink* wrapper) { m_wrapper = wrapper; }
    TrackerWrapperLink* GetTrackerWrapper() const { return m_wrapper; }

    // The averaged point of the sample set. One sample is taken as it is
    // (RMS 0, dhvFromXyz not applied). With the sigma filter, samples
    // farther than sigma x RMS from the mean are counted in filteredOut and
    // left out; when none is left an error box says so and the result is
    // false. False as well without samples.
    bool GetSinglePointResultsFromTkrData(Vector& xyz, Vector& dhv, double& rms, int& filteredOut,
                                          bool sigmaFilter, double sigma, bool dhvFromXyz,
                                          bool unwrapped, bool& rmsAvailable);
    // The same for 6D samples, with the averaged rotation and the RMS of
    // position and rotation; dhv is always averaged unwrapped.
    bool GetSingleFrameResultsFromTkrData(Vector& xyz, Vector& dhv, Vector& rotation,
                                          double& positionRms, double& rotationRms,
                                          int& filteredOut, bool sigmaFilter, double sigma,
                                          bool dhvFromXyz, bool& rmsAvailable);
    // Length of the samples' mean rotation vector; false without samples.
    bool GetAvgRotationMagnitudeFromTkrData(double& magnitude) const;
    // True when the point may be used: its RMS lies within distance x ppm /
    // 1000000, quiet mode lets it pass, or the operator accepts it in the
    // warning dialog, which also gives back the quiet-mode settings. An RMS
    // that is not available (rmsAvailable false, or NaN) exceeds every
    // tolerance and every quiet-mode minimum.
    bool CheckDiscretePtTolAndConfirm(const double& rms, const double& ppm, const Vector& dhv,
                                      bool rmsAvailable = true);
    bool AskUser_UseFitWhenToleranceExceeded(const QString& message);

    virtual bool ProcessDiscretePt(double ppm, Vector& xyz, Vector& dhv, double& rms,
                                   Vector& rotation, int& filteredOut, bool sigmaFilter,
                                   double sigma, bool firstFaceOfPair, bool dhvFromXyz,
                                   bool unwrapped, const QString& name);
    virtual bool ProcessDiscretePtSampledOnController(double ppm, double controllerRms,
                                                      const QString& inputParams,
                                                      const QString& outputParams, Vector& xyz,
                                                      Vector& dhv, Vector& rotation,
                                                      bool firstFaceOfPair, bool unwrapped);
    virtual bool ProcessHiddenPt(const Vector& /*hiddenXYZ*/, const Vector& /*hiddenPolar*/,
                                 const double& /*planarOffset*/, const double& /*radialOffset*/,
                                 const QString& /*info*/, bool /*sendMeasuredPts*/,
                                 const Vector& /*topDHV*/, const Vector& /*bottomDHV*/) {
        return false;
    }
    // A measured 6D frame; sendProbeModel asks for the probe model to go with
    // it, withDescription for the acquisition's description.
    virtual bool ProcessFrame(Transform& /*frame*/, QString& /*name*/, QStringList& /*notes*/,
                              int /*sendProbeModel*/, bool /*withDescription*/) {
        return false;
    }
    virtual void OnRequestMeasureDuringUpdate() {}
    // Moves the points into the stored set and counts them.
    virtual void OnScanData(TkrDataSet& incoming);
    // Moves up to needed samples into the sample set; done once it holds
    // needed. Surplus incoming samples are dropped from the end.
    virtual void OnDiscreteData(TkrDataSet& incoming, int needed, bool& done);
    virtual bool OnCrossPt(const TkrData& /*point*/, const QString& /*name*/,
                           const double& /*planarOffset*/, const double& /*radialOffset*/) {
        return false;
    }
    virtual bool SendUpdate(const TkrData& /*point*/) { return false; }
    virtual void OnReportDataAvailable(const QStringList& /*lines*/) {}
    virtual double GetInstScaleFactor() { return 1.0; }
    virtual bool SendingPts() { return false; }
    virtual bool SendingUpdates() { return false; }
    virtual bool SendingFrameUpdates() { return false; }
    virtual bool SendingCloudPts() { return false; }
    virtual bool SendingAutoProxPts() { return false; }
    virtual int GetCloudBufferSize() { return 0; }
    virtual bool PollingOnly() { return false; }
    virtual bool OpIs6D() { return false; }
    virtual bool Sending6DUpdates() { return false; }
    virtual bool MeasuringProjectionPlane() { return false; }
    virtual bool IsProjectedPlanePoint() { return false; }
    virtual int ProjectionPlanePtsNeeded() { return 0; }
    virtual bool FitProjectionPlane() { return false; }
    virtual bool MeasuringShiftPlane() { return false; }
    virtual int ShiftPlanePtsNeeded() { return 0; }
    virtual bool IsShiftPlanePoint() { return false; }
    virtual bool FitShiftPlane() { return false; }
    virtual bool FitShankPlane() { return false; }
    virtual bool IsShankPoint() { return false; }
    virtual bool MeasuringShankPlane() { return false; }
    virtual bool IsShankPlanePoint() { return false; }
    virtual bool ShankMeasHasPlaneDefined() { return false; }
    virtual int ShankPlanePtsNeeded() { return 0; }
    virtual void OnActiveRemoteChanged(const QString& /*remoteName*/) {}
    virtual void OnDoneWithFrameSampling() {}
    virtual bool Is3PlanePoint() { return false; }
    virtual bool MeasuringPlane1() { return false; }
    virtual int Plane1PtsNeeded() { return 0; }
    virtual bool MeasuringPlane2() { return false; }
    virtual int Plane2PtsNeeded() { return 0; }
    virtual bool MeasuringPlane3() { return false; }
    virtual int Plane3PtsNeeded() { return 0; }
    virtual bool FitPlane1() { return false; }
    virtual bool FitPlane2() { return false; }
    virtual bool FitPlane3() { return false; }
    virtual bool IsSPCircleMeas() { return false; }
    virtual bool SPCircMeasHasPlaneDefined() { return false; }
    virtual bool MeasuringSPCircIntersectionPlane() { return false; }
    virtual int SPCircIntersectionPlanePtsNeeded() { return 0; }
    virtual bool OpSetToSendProjectionPlane() { return false; }
    virtual bool IsSendPointsOp() { return false; }
    virtual bool FitSPCircIntersectionPlane() { return false; }
    virtual void OnRMSUpdate(const double& /*rms*/) {}
    virtual void OnWaitingForMove() {}
    virtual void OnWaitingForStable() {}
    virtual void OnMeasuring() {}
    virtual void OnBirdBathDataAvailable(const QStringList& /*lines*/) {}
    virtual void OnADMDataAvailable(const QStringList& /*lines*/) {}
    virtual void OnOpsDataAvailable(const QStringList& /*lines*/) {}
    // Metres; the base gives 0.75 inch.
    virtual double GetRadialOffset() { return 0.01905; }
    virtual double GetPlanarOffset() { return 0.01905; }

protected:
    // The samples of the point being measured.
    TkrDataSet m_sampleSet;
    int m_pointsReceived = 0;
    int m_pointsSent = 0;
    // Kept with the processor for the program's use.
    WeatherMan m_weather;
    TrackerWrapperLink* m_wrapper = nullptr;
    // Accepted points.
    TkrDataSet m_storedSet;
    // Points of the running process.
    TkrDataSet m_processSet;
    bool m_quietMode;
    bool m_quietModeMin;
    double m_quietModeMinVal; // metres
    bool m_configAndMeasTimeOutEnabled = false;
    double m_configAndMeasTimeOut = 0.0; // seconds
    bool m_errorWasReported = false;

private:
    // The checked point goes to the stored set and is counted; false when
    // the check refuses it.
    bool StoreCheckedPoint(bool is6D, const Vector& xyz, const Vector& dhv, const Vector& rotation,
                           double rms, bool rmsAvailable, double ppm);
};
