// Part of VXTracker's declaration, included inside its class body among the
// public operations: the host's requests, from the instrument's transform
// to the measurements along vectors, each with the operations it runs.

// ---- Host requests ----
// A moved instrument under level compensation is reported to the host.
void OnInstToWorkingTransform() override;
void OnMPConfigureAndMeasure(CObject* packet) override;
void OnSetCollectionGroupTarget(CObject* packet) override;
// Stops a running process and closes the main dialog as the operator
// would; the program then shuts down.
void OnCloseRequest(CObject* packet) override;
void OnHeartbeatStopped() override;
// The measure button's text and probe diameter go out with the toolbar
// status.
void SendMeasureText(const QString& text, double probeDiameter);
// Asks the host to move the link to another of its instruments and
// waits for its answer; true when the host took the jump.
bool OnJumpToInstrument(const QString& instrumentName, int index);
void GetCapabilityFlags(int& flag1, int& flag2) override;
void GetCollectionGroupTargetNames(QString& collection, QString& group, QString& target) override;
// Makes the named profile current; the store's message goes to reply.
bool SetMeasProfileByName(const QString& name, QString& reply);

// ---- Measurement requests: profiles, actions, triggers, batches ----
// Measures with the named profile made current; notSet tells that the
// profile could not be made current.
bool MeasureWithProfile(const QString& name, bool& notSet, bool showMessages) override;
// One measurement with the current profile on the active target's
// reflector, without notices or completion of its own.
bool MeasureWithActiveTargetReflector();
void OnMPMultiMeasure(CObject* packet) override;
void OnSetMeasProfile(CObject* packet) override;
void OnInstrumentAction(CObject* packet) override;
void OnTriggerProbeMeasurement(CObject* packet) override;
void OnMeasureBatchOfPoints(CObject* packet) override;

// ---- Pointing, ADM and update requests ----
// Measures one point with the auto-measurement acquisition and sends it;
// the point's distance and angles and the ppm deviation come back.
// endedBeneathWindow as MeasureAndSendPoint's.
bool MeasureDiscretePtForHost(TkrProcessEndState& endState, Vector& position, double& ppm,
                              const PointEndedBeneathWindow& endedBeneathWindow = {});
// Goes to the target (inches) and measures one point there; endedBeneathWindow
// is told about the point's process, the last one.
bool MeasureAtPosition(const Vector& target, Vector& position, double& ppm,
                       TkrProcessEndState& endState,
                       const PointEndedBeneathWindow& endedBeneathWindow = {});
void OnPointAt(CObject* packet) override;
void OnADMSearchLock(CObject* packet) override;
void OnADMPointCheck(CObject* packet) override;
void OnUpdateRequest(CObject* packet) override;
void On6DStreamUpdates(CObject* packet) override;
void OnDynamicBeamRecovery(CObject* packet) override;
// A host position (distance, horizontal, vertical) as the tracker's
// Cartesian point, unchecked; requests take their targets from HostTarget.
static Vector HostPositionToXYZ(const Vector& position);
// Whether a host position (distance, horizontal, vertical) can be pointed
// at: a length the ADM seed distance can hold (above 0) and finite angles.
// A refused one is logged with its reason.
static bool IsPointablePosition(const Vector& position);
// The tracker's target for a host position, or none when the position
// cannot be pointed at (logged once). Every request that sends the tracker
// to a host position takes its target here.
static std::optional<Vector> HostTarget(const Vector& position);

// ---- Profile, frame, unit and weather requests; 6D frames; text commands ----
void OnSaveLoadProfiles(CObject* packet) override;
void OnGetMeasProfileList(CObject* packet) override;
void OnSetUnits(CObject* packet) override;
void OnGetAirTemperature(CObject* packet) override;
void OnReadPartTemperature(CObject* packet) override;
void OnSetWeather(CObject* packet) override;
void OnGetBeamStatus(CObject* packet) override;
void OnWRTLChannel(CObject* packet) override;
void OnGetEstimatedScanTime(CObject* packet) override;
void OnVXIPImage(CObject* packet) override;
void OnMPSetOffsetFrame(CObject* packet) override;
// A path the host may have the profile store written to or read from:
// a file whose name ends in ".msp" (any case), neither a folder nor a
// link.
static bool IsProfileStorePath(const QString& mappedPath);
// Measures one frame with the active 6D target under a progress window;
// false when the setup is no 6D discrete frame measurement or the
// operator cancels.
bool MeasureRawFrameFrom6DProbe(Transform& frame);
// As above; the target name becomes the active target's once the setup
// passed.
bool MeasureRawFrameFrom6DProbe(Transform& frame, QString& targetName);
// The active target is 6D and the acquisition discrete; with
// frameOperation the operation sends frames or frame updates.
bool Check6DFrameMeasSetup(bool showMessages, bool frameOperation);
// The "Offset Frame" dialog on the host frame, the reference frame, the
// probe radius (metres) and the target name; on OK they take the
// dialog's values and the answer is true. Refused without the 6D frame
// measurement setup.
bool PopOffsetFrameDlg(VXIPGeomFrame& frame, Transform& reference, double& probeRadius,
                       QString& targetName);
// The dialog that sets one face's offset frame; true on OK.
bool PopProbeFaceOffsetFrameDlg(FaceOffset& offset);
// The host's text command; completes the request and answers whether
// the command's operation succeeded.
void OnMPCommandString(CObject* packet) override;
bool RunMPCommand(const QString& command);

// ---- Scans within perimeters and measurement along vectors ----
// How long a scan within perimeters waits for its request to complete.
static constexpr double kPendingWaitSeconds = 600.0;
void OnMPScanWithinPerimeter(CObject* packet) override;
// The host's selected perimeters as a command: a scan within them, or
// (naming a profile) the profile's perimeters edited.
void ScanWithinPerimeters(const VXIPRequestPerimeters& request);
void EditScanPerimeters(const VXIPRequestPerimeters& request);
// Waits, events flowing, while a host measurement request awaits its
// completion, at most kPendingWaitSeconds of the clock; a request still
// open then ends with 3.
void WaitForPendingRequest();
void OnMultiMeasVectorInput(CObject* packet) override;
// The items' points and directions are the instrument's Cartesian
// frame, inches.
void OnMeasBatchOfVectors(CObject* packet) override;
