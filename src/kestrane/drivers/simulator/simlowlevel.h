#pragma once
// The driver that needs no hardware: a simulated laser tracker or, for
// tracker type 24, a simulated total station. Measurements are made up from
// a stored position plus Gaussian noise and reported through the callback
// as a real driver's are. Its pauses obey the remove-simulation-delays flag;
// the measurements keep their rate whatever the flag says.
#include "kestrane/core/trackerlowlevel.h"
#include "ulvo/randomdatagenerator.h"
#include "ulvo/vectorarray.h"

#include <memory>

class IPStartParams;
class LevelMeasWrapper;
class RuvavESStatus;

class SimLowLevel : public TrackerLowLevel {
public:
    SimLowLevel(TrackerLLCallBack* callback, bool totalStation);
    ~SimLowLevel() override;

    bool CheckTrackerType(int& code) override;
    bool SetTrackerIP(const QString& address) override;
    QString GetTrackerIP() override;
    bool SetStartParams(TkrStartParams& params) override;
    bool StartTracker() override;
    bool ReloadMfcrReflectorsAndProbes(bool notify) override;
    TkrStatus& GetTkrStatus() override;
    void SetSimulationDataArray(const VectorArray& data) override;
    void EditTrackerSettings() override;
    void PopTrackerSpecificSettingsDlg() override;
    bool SetBeamBreakBehavior(int behavior) override;
    bool Home(const Reflector& reflector, double value) override;
    bool HasHome(double value) override;
    bool ServiceActiveProcess() override;
    bool PointAt(const Vector& xyz, bool cameraView) override;
    bool Jog(const Vector& delta, bool relative, bool second, bool report, bool fourth) override;
    bool ADMGoToSearchLock(const Vector& xyz, double radius, int timeOut, bool flag) override;
    bool ADMSearchLock(double radius, double seedDistance, int timeOut) override;
    bool IFMGoToLock(const Vector& xyz) override;
    bool IFMGoToWaitLock(const Vector& xyz) override;
    bool PopCameraView() override;
    bool PopDriveADMUI() override;
    bool ChangeFace() override;
    bool IsPowerLockAvailable() override;
    bool HasSurfaceScan() override;
    bool IsTotalStation() override;
    bool MeasureDiscretePt(double rate, int count, bool onController) override;
    bool MeasureSpatialScan(double spacing, double rate, int samples, int pointLimit,
                            bool pauseAtBeamBreak) override;
    bool MeasureTemporalScan(double rate, int samples, int pointLimit,
                             bool pauseAtBeamBreak) override;
    bool IsPositionStable(double& seconds, double& tolerance) override;
    bool WaitForMove(double& seconds, double& tolerance) override;
    bool PollPosition(Vector& dhv, bool flag) override;
    bool ConvertXYZToTrackerAngles(const Vector& xyz, Vector& rtp) override;
    bool Stop(int endState) override;
    bool ToggleMotors(unsigned char on) override;
    bool SetMotorModeTracking() override;
    bool ToggleLaser(unsigned char on) override;
    bool UpdateTkrStatus() override;
    bool UpdateTkrSystemInfo() override;
    bool IsOKToSend6DProbeModel() override;
    bool GetSysInfo(QStringList& lines) override;
    bool IsTrackerBusy() override;
    bool IsLaserWarmedUp() override;
    bool SetWeatherSource(int& kind, QString& error) override;
    void PopMeteoStationDlg() override;
    bool ReadWeatherSourceStatus(double& temperature, double& pressure, double& humidity,
                                 QString& source) override;
    bool ReadPartTemperature(double& value) override;
    bool SetWeather(const double& temperature, const double& pressure, const double& humidity,
                    QStringList& messages) override;
    void LevelSetUp() override;
    void MonitorLevel(bool resetOptions) override;
    bool MeasureLevel(Transform& frame, QString& prompt, QStringList& report) override;
    bool ReadNivel(double& x, double& y, bool& inAccurateRange,
                   bool& outOfMeasurableRange) override;
    bool SetLevelCompOn(bool on, bool flag, bool report) override;
    bool SetLevelCompAndReInitIfNeeded(bool on) override;
    bool GetLevelCompStatusAndUpdateButton() override;

    virtual bool SetRefractiveIndices(double& temperature, double& pressure, double& humidity,
                                      QString& text, QStringList& report);

    // Opens the simulated remote-control window unless it is open already.
    void ShowSimulated4ButtonRemote();

    // The noise model; in and out may be the same vector.
    void AddObservationNoise(const Vector& in, Vector& out);
    // A 6D probe's rotation values for a point, with noise.
    void SimulateProbeOrientation(const Vector& dhv, double& rx, double& ry, double& rz);
    void LoadTotalStationReflectors();

    // The level-measurement text shown by LevelSetUp.
    static const char* const kLevelSetUpHelp;

    std::unique_ptr<LevelMeasWrapper> levelMeas;
    RandomDataGenerator random;
    Vector currentPosition{1.0, 180.0, 125.0}; // distance (m), horizontal, vertical (deg)
    double hAngleNoise = 1.3;                  // arc seconds
    double vAngleNoise = 1.3;                  // arc seconds
    double distanceNoise = 1.524e-06;          // metres
    double orientationNoise = 3.0;
    ModelessDialogTracker remoteTracker;
    std::unique_ptr<RuvavESStatus> simStatus;
    TkrSystemInfo simSystemInfo;
    std::unique_ptr<IPStartParams> startParams;
    double ifmIndex = 1.00027;
    double admIndex = 1.00027;
    VectorArray simulationData; // Cartesian inches, tracker frame
    bool totalStation;

private:
    void ReportPosition();
    bool PointAndLockWithIFM(const Vector& xyz, const char* text);
    bool CanMeasure();
    // Noise and the active reflector's ADM offset, then StorePoint.
    void StoreMadeUpPoint(Vector dhv, double time, const Reflector& active);
    // Into the data-ready set, with an orientation when the reflector is 6D.
    void StorePoint(const Vector& dhv, double time, const Reflector& active);
    // The first simulation point in metres with noise, taken off the array.
    bool TakeSimulationPoint(Vector& dhv);
    Vector RandomScanDirection();
    bool BusyFrame(double timeout);
};
