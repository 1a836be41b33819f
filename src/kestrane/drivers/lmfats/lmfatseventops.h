// Part of LmfAtsDriverBase's declaration, included inside its class body
// among the public operations. The events as the sinks hand them on, and
// the results as they arrive.

// ---- The events, as the sinks hand them on ------------------------------------

virtual void OnInitializeFinished(const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception);
virtual void OnPositionToFinished(const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception);
virtual void OnGoHomePositionFinished(const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception);
virtual void OnDisconnected();
virtual void OnGetDirectionFinished(const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception);
virtual void OnInformationArrived(const lmf::LmfPtr<lmf::LmfInformation>& information);
virtual void OnWarningArrived(const lmf::LmfPtr<lmf::LmfWarning>& warning);
virtual void OnErrorArrived(const lmf::LmfPtr<lmf::LmfError>& error);
// A failed measurement is reported and stops what runs.
virtual void OnLmfMeasurementArrived(const lmf::LmfPtr<lmf::LmfMeasurementResults>& results,
                                     const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception);
// A collection of at least one result, without a failure; a failure
// within is answered here and ends the arrival.
void OnResultsArrived(const lmf::LmfPtr<lmf::LmfMeasurementResults>& results);
virtual void OnPreconditionsChanged(const lmf::LmfPtr<lmf::LmfMeasurementConditions>& list);
// The points of a triggered run, counted, time-stamped and handed on.
virtual void
OnLmfTriggeredMeasurementsArrived(const lmf::LmfPtr<lmf::LmfTriggeredMeasurements>& measurements);
// A changed region or line list; nothing unless the family marks it.
virtual void OnAreaScanChanged() {}
virtual void OnLineScanChanged() {}
virtual void OnMeasStatusChanged(short status);
// No target is a broken beam; a target is followed in the library.
virtual void OnTargetSelectedChanged(const lmf::LmfPtr<lmf::LmfTargets>& targets,
                                     const lmf::LmfPtr<lmf::LmfTarget>& target);
// An object that is no result is no position.
virtual void OnLmfTargetPositionChanged(const lmf::LmfPtr<lmf::LmfUnknown>& target);
virtual void OnActiveTipChanged(const lmf::LmfPtr<lmf::LmfUnknown>& tip);
virtual void OnTargetSearchFinished(const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception);
virtual void OnTriggerHappened(const lmf::LmfPtr<lmf::LmfTrigger>& trigger,
                               const lmf::LmfPtr<lmf::LmfTriggerEvent>& event);
// The event gives the humidity before the pressure.
virtual void OnEnvironmentalValuesChanged(const lmf::LmfPtr<lmf::LmfMeteoStation>& station,
                                          double temperature, double humidity, double pressure);
virtual void OnInclinationChanged(const lmf::LmfPtr<lmf::LmfInclinationMonitoring>& monitor);
virtual void OnLevelCompensationChanged(const lmf::LmfPtr<lmf::LmfUnknown>& sender);
virtual void OnInclinationStatusChanged(const lmf::LmfPtr<lmf::LmfUnknown>& sender);
virtual void OnInclinationToGravityFinished(const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception);
virtual void OnPowerSupplyChanged();
// The regions or lines sent to the dialog are taken back.
virtual void OnCameraDialogClosed();

// ---- Arriving results ------------------------------------------------------------

// Whether a feature's points follow it to the host while a feature scan
// delivers directly: the setting, where the family offers it.
bool SendsCloudWithFeatures() const;

// The shared LMF steps with this driver's members and differences.
LmfPointArrival PointArrival();
// A collection, or the one result of the go-and-measure.
void OnMeasurementArrived(const lmf::LmfPtr<lmf::LmfMeasurementResults>& results,
                          const lmf::LmfPtr<lmf::LmfMeasurementResult>& single);
// Ignored while the connection ends.
void OnTargetPositionChanged(const lmf::LmfPtr<lmf::LmfMeasurementResult>& position);
// A circle, sphere, slot or point feature goes to the host, its points
// after it when allowed; false for any other result.
bool TakeFeatureResult(const lmf::LmfPtr<lmf::LmfMeasurementResult>& first);
// A feature's four note lines: its time and its weather (Celsius, mmHg,
// percent) in the display units. A time that is no date reads zeros.
static QStringList FeatureNotes(lmf::DATE time, double temperature, double pressure,
                                double humidity);

// The measurement status: 1 measuring, 2 and 3 not ready (a running
// measurement is stopped), 0 ready (a running scan is closed towards
// the host); other values change nothing.
void OnMeasurementStatusChanged(short status);
