// Part of LmfAtsDriverBase's declaration, included inside its class body
// among the public operations. The target: pointing, search and motion with
// their family hooks, and the controller's target and tip followed in the
// library.

// ---- Pointing, search and motion ------------------------------------------------

// A time-out of 0 or less waits 10 s.
bool Home(const Reflector& reflector, double timeOut) override;
// Without hardware the head is swung off and back without a wait.
bool PointAt(const Vector& xyz, bool cameraView) override;
bool PointAtAndGetPos(const Vector& xyz, Vector& reached) override;
bool Jog(const Vector& delta, bool relative, bool cameraView, bool report, bool fourth) override;
// Reflectors of types 10, 11, 15 and 16 are only pointed at; the others
// are driven to and locked on. The radius is not used.
bool ADMGoToSearchLock(const Vector& xyz, double radius, int timeOut, bool waitForTarget) override;
bool ADMSearchLock(double radius, double seedDistance, int timeOut) override;
bool IFMGoToWaitLock(const Vector& xyz) override;
bool PopCameraView() override;
// The driver's view flag stays up until the dialog reports its closing.
bool CloseCameraView() override;
bool PopDriveADMUI() override;
// False when the tracker answers no face it changed to.
bool ChangeFace() override;
bool IsPowerLockOn() override;
bool PollPosition(Vector& dhv, bool force) override;
// The poll's own answer, with the reflector positions' flag forced.
bool FastPollPosition(Vector& dhv, bool force) override;
bool GetReflectorCenterForBeamReset(Vector& centre) override;

// ---- The family's hooks of the motions ---------------------------------------------

// Sends the move that drives to the tracker angles rtp and locks on a
// reflector.
virtual SearchLockStart SendGoToSearchLock(const Vector& rtp);
// The completion states of the moves, which every move waits on.
LmfMoveStates Moves();
// Reflector kinds ADMGoToSearchLock only points at.
bool IsPointedOnly(std::int32_t reflectorType) const;
// Makes the selected reflectorless target the one measured on; false
// when the selected target is none.
virtual bool RefreshMeasurementTarget();

// ---- The controller's target and tip, followed in the library --------------------

// The definition of the target the operator selected becomes active; a
// LAS probe hands the tracker to the scanner.
void FollowSelectedTarget(const lmf::LmfPtr<lmf::LmfTarget>& target);
// The definition of the mounted tip becomes active; none is reported.
void FollowActiveTip(const lmf::LmfPtr<lmf::LmfUnknown>& tip);
// Ends the LMF connection for the scanner; always false.
bool SwitchFromLmfToLas();
