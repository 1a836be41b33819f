// Part of LmfAtsDriverBase's declaration, included inside its class body
// among the public operations. The scans: the shapes on the controller, the
// controller's scans, their points and their way to the host.

// ---- Scan regions and lines on the controller; the controller's scans -----------

// The busy queries of the feature, area, line and ring scans: false
// while the kind's flag is clear (a family without the feature scan
// never sets its flag) or without a tracker, else whether the
// controller still measures. Once it has ended, the points still
// waiting for the messenger's hand-off are handed over first.
bool IsFeatureScanRunning() override;
bool IsAreaScanRunning() override;
bool IsLineScanRunning() override;
bool IsRingScanRunning() override;
// The host's shapes written for the camera dialog, which then opens;
// the dialog's answer, whatever the write gave.
bool SetScanRegionsWithOVC(ScanRegions& regions) override;
bool SetScanLinesWithOVC(ScanPolyLines& lines) override;
// Refused while a scan of the kind runs; otherwise the dialog closes and
// the shapes are read back, re-measured when asked.
bool ApplyScanRegionChanges(ScanRegions& regions, bool measureDistances) override;
bool ApplyScanLineChanges(ScanPolyLines& lines, bool measureDistances) override;
// Written without clearing; only new items while the dialog has them.
bool UpdateAreaScanRegionsInOVC(ScanRegions& regions) override;
bool UpdatePatchScanRegionsInOVC(ScanRegions& regions) override;
bool UpdateLinesInOVC(ScanPolyLines& lines) override;
// Refused while a scan of the kind runs; read back while the camera
// dialog is shown, else written after clearing the controller's.
bool LoadCurrentScanRegions(ScanRegions& regions) override;
bool LoadCurrentScanLines(ScanPolyLines& lines) override;
bool MeasureAreaScan(int accuracy, int signalFilter, double aoiFilter, double minDistance,
                     double maxDistance, bool sendCloud, bool separateClouds) override;
// The area scan with the patch scan's text for a controller without regions.
bool MeasurePatchScan(int accuracy, int signalFilter, double aoiFilter, double minDistance,
                      double maxDistance, bool sendCloud, bool separateClouds) override;
// The controller's estimate (seconds) of the scan of the host's profile
// of that name, the host's regions or lines written first.
bool GetExtraScanData(QString profileName, double& seconds) override;

// ---- The line, ring and continuous scans; weather and compensations --------------

// The controller's "Line Scan" over its lines, and its "Ring Scan" with
// the five ring values, each kept within the profile's range. Both
// return once the measurement started; a ring scan still measuring is
// refused.
bool MeasureLineScan(int accuracy, double minDistance, double maxDistance, bool sendCloud,
                     bool separateClouds) override;
bool MeasureRingScan(int accuracy, double minDistance, double maxDistance, bool sendCloud,
                     double lineToLine, double pointToPoint, double refDistance, double maxZenith,
                     double minZenith) override;
// The failed start of a line or ring scan: as the area scan's, with the
// LMF exception's texts also sent as report lines.
static LmfGuard LineScanStartGuard();
// A point each increment (metres) or at the rate (per second), up to the
// limit (0 none); the scan flags are cleared first.
bool MeasureSpatialScan(double incrementMetres, double, int, int pointLimit, bool) override;
bool MeasureTemporalScan(double sampleRateHz, int, int pointLimit, bool) override;

// ---- The camera scan and what every controller scan shares -------------------

// The one-button scan of what the controller holds: a running scan is
// stopped; otherwise the camera-scan targets are made active and the
// family's feature phase, the area phase and the line phase run one
// after the other, each waited for.
bool MeasureCameraScan() override;

// The flag of the camera scan's feature phase; null where the family
// has no feature scan.
bool* FeatureScanFlag() {
    return m_traits.hasFeatureScan ? &m_bFeatureScanActive : nullptr;
}
// The family's hook of the camera scan: the target it measures on of a
// controller target (null: not of its kind).
virtual lmf::LmfPtr<lmf::LmfTarget> CameraScanTarget(const lmf::LmfPtr<lmf::LmfTarget>& target);

// Whether a perimeter of any region has at least three points.
static bool HasUsablePerimeter(const lmf::LmfPtr<lmf::LmfScanRegions>& regions);
// The estimate under the prompt's format (after a 0.75 s pause when
// asked), the point set armed when asked, the kind's flag set and the
// start; a failed start clears the flag before the guard answers it.
bool StartLmfAtsScan(bool& flag, const std::function<lmf::LmfPtr<lmf::LmfDuration>()>& estimate,
                     const char* prompt, bool estimatePause, bool armPoints, const LmfGuard& guard);

// The writers: the host's shapes into the controller's "Area Scan" or
// "Line Scan" profile, committed; the limited settings, reference
// distances and new-item flags go back into the host's object. A point
// the controller refuses fails the writer, uncommitted. False without a
// tracker.
bool SetRuvavScanRegions(ScanRegions& regions, bool clearFirst, bool onlyNew);
bool SetRuvavScanLines(ScanPolyLines& lines, bool clearFirst, bool onlyNew);
// The readers: the controller's shapes replace the host's, their points
// re-measured when asked. A reader that fails leaves the host's object
// as it was. False without a tracker.
bool GetScanRegionsFromController(ScanRegions* regions, bool measureDistances);
bool GetScanLinesFromController(ScanPolyLines* lines, bool measureDistances);
// The dialog closed: what was sent to it goes back to the host; the
// host's answer, true when nothing went back.
bool SyncScanAreasFromController();
// The distance (metres) of a shape point measured where the world point
// (inches) lies; false leaves the point as the controller holds it.
virtual bool MeasureShapePointDistance(const Vector& world, double& distance);

// What a scan kind adds to the sequence every controller scan runs: the
// host's settings, the profile it selects, its flag, its own checks and
// writes on the selected profile (false ends the scan; `estimate` is
// left reading the profile's estimated duration afresh, or empty for a
// profile that offers none) and the answer to a failed start.
struct LmfAtsScanKind {
    const char* operation;
    QString profile;
    bool& flag;
    bool sendsCloud;
    double minDistance;
    double maxDistance;
    std::optional<bool> separateClouds;
    std::function<bool(std::function<lmf::LmfPtr<lmf::LmfDuration>()>& estimate)> prepare;
    LmfGuard startGuard = LmfStartGuard();
};
// The sequence: guard, settings, preconditions, profile, the kind's
// steps, estimate, arming and the start, whose failure clears the flag
// before it is answered. Any other LMF failure is answered as a failed
// start would be.
bool RunLmfAtsScan(const LmfAtsScanKind& kind);
// The kind's busy query.
bool IsScanKindMeasuring(bool flag);
// The busy query a process asks while it waits for the kind's scan.
bool ScanKindStillRunning(bool flag);
// The points of a running area, line or ring scan: filtered by distance,
// cut into stripes and regions and kept as records or coloured stripe
// points; false when no such scan runs.
bool TakeScanPoints(const lmf::LmfPtr<lmf::LmfMeasurementResults>& results);
// A scan point (metres) as a stripe point in inches, coloured by its two
// scan values.
static VXIPScanStripePointE57 ScanStripePoint(const Vector& dhv, double first, double second);

// ---- The scan points' way to the host ------------------------------------------

// Waits for the scan lock first when asked, then hands the point set to
// the host.
void DeliverLmfPointBuffer(bool waitForLock);
// Under the scan lock: sends the buffer of the selected delivery and
// empties it; 1 when something was sent.
int FlushScanBuffers();
// The pose of the scanner that took the stripe, from its middle point.
static bool SetScanStripeSensorPose(VXIPScanStripeE57& stripe);
