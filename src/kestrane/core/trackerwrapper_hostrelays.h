// Part of TrackerWrapper's declaration, included inside its class body among
// the public operations: the reports relayed to the host through the owner.

// ---- Host relays: without an owner they do nothing and answer false,
// zero or empty ------------------------------------------------------

QString GetAName(const QString& prompt);
bool GetCurrentScanLines(ScanPolyLines& lines);
bool GetCurrentScanRegions(ScanRegions& regions);
bool GetPtUsingVXIPParamsAndSendToVX();
Transform GetTkrToWorking();
Transform GetTkrToWorld();
QString GetWorkingDirectory();
bool IsRunWithoutHardwareSet();
bool IsSendMeasWithUpdateSet();
int LockContainer(bool incrementGroup);
int UnLockContainer();
void On6DStatusChange(bool is6D);
void OnAutomationData(const TkrData& data);
void OnBatteryStatus(const double& sensorLevel, const double& controllerLevel);
void OnCircleForVX(Transform& frame, double radius, double arcAngle, QString& name,
                   QStringList& notes);
void OnCylinderForVX(Vector& axisPoint, Vector& axisDirection, double radius, QString& name,
                     QStringList& notes);
void OnImage(VXIPImage& image);
void OnLineForVX(Vector& start, Vector& end, unsigned char kind, QString& name, QStringList& notes);
void OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes, bool advanceGroup);
void OnLineScannerMeasurementForVX(VXIPScanStripeCloud& stripes, bool advanceGroup);
void OnMeasurementLineForVX(Vector& start, Vector& end);
void OnPlaneForVX(Transform& frame, CObArray& points, QString& name, QStringList& notes);
void OnPosUpdate(const TkrData& data, bool sendAlways);
void OnPowerLockStatusChanged();
void OnReportDataAvailable(const QStringList& lines);
void OnSaveSettings();
void OnScannerMeasurementForVX(VXIPCloud& cloud, bool advanceGroup);
void OnSetVXIRCBeamStateWaiting();
void OnSlotForVX(Transform& frame, double firstLength, double secondLength, int kind, QString& name,
                 QStringList& notes);
void OnSphereForVX(Vector& centre, double radius, QString& name, QStringList& notes);
void Program4ButtonRemote(const QString& program);
void ProgramAPIButton(const QString& program);
void ProgramRuvavScannerButtons(const QString& program);
void Remove6DTargetModel();
bool RemoveMeasureProfileByName(const QString& profileName, QString& message);
bool SelectMeasureProfileByName(const QString& profileName, QString& message);
void SendUnsolicitedMeasurementNotificationToVXIRC(bool measuring);
bool SetCurrentScanLines(const ScanPolyLines& lines);
bool SetCurrentScanRegions(const ScanRegions& regions);
void SetLevelCompButtonStatus(bool on, bool enabled);
bool SetMeasProfileQuickSelectFromName(const QString& profileName, const int& index);
void UpdateVXIRCLevelCompStatus(bool on);
void UpdateVXIRCStatus();
void UpdateVXIRCStatusErrorMsg(const QString& message, bool isError);
void UpdateVXIRCStatusFlag(bool value, int index);
void UpdateTrackingStatus();

// The host's single point, with the RMS monitor's display, the
// don't-use flag and the internal station's weather.
void OnMeasurementForVX(const Vector& dhv, const Transform& frame, int& kind);
// The host's point set, with the active reflector's size and the
// internal station's weather.
void OnMeasurementsForVX(TkrDataSet& points, int kind);
