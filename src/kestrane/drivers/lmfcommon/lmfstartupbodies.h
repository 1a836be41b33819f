#pragma once
// The start-up and stop steps the LMF families take the same way: reaching
// the tracker at its address or the simulator, the firmware question, the
// units, the weather read at start, the wait for the laser and the wait for
// the tracker to report that it disconnected. All waits run on the
// framework clock.
#include "vendor/lmf/lmfobjects.h"
#include "vendor/lmf/oledate.h"

#include <QDateTime>
#include <QScopedValueRollback>
#include <QString>
#include <functional>

class RuvavLMF1StartParams;
class RuvavLMFStatus;
class TrackerLowLevel;

// How the start parameters reach a tracker: the simulator of the name when
// "Connect To Tracker" is off, else the address, looked up first by the
// serial number when bySerialNumber. False after the failure was reported;
// the tracker object is then what it was before. A simulator that gives no
// tracker raises the invalid-pointer COM error.
bool ConnectLmfTracker(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfConnection>& connection,
                       lmf::LmfPtr<lmf::LmfTracker>& tracker, const RuvavLMF1StartParams& params,
                       const QString& simulatorName, bool bySerialNumber,
                       const std::function<bool(const QString&)>& lookup);

// The start met a tracker of another family: the operator is told, and
// after a pause the program ends.
void EndLmfStartForWrongTracker(TrackerLowLevel& driver, const QString& message);

// Asks the operator about a firmware the tracker does not expect. False
// only when the operator chose the update and openUpdate opened it.
bool CheckLmfFirmwareOnStart(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                             const std::function<bool()>& openUpdate);

// The question itself, once the versions are read: a newer installed
// firmware is only pointed out; an older one offers the update.
bool AskLmfFirmwareUpdate(const QString& installed, const QString& expected, bool newer,
                          const std::function<bool()>& openUpdate);

// Metres, degrees, Celsius, mmHg and the defaults of the rest, OLE dates and
// three angles.
void SetLmfUnits(const lmf::LmfPtr<lmf::LmfTracker>& tracker);

// The weather source the meteo station is in, and its values then.
void ReadLmfInitialWeather(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker);

// Asks whether to wait (unless the host runs without an operator), then
// waits without limit until the laser is warm; false on No or once the
// driver's stop flag is up.
bool WaitForLmfLaser(TrackerLowLevel& driver, const bool& warmedUp);

// The start's steps once the tracker's state is read: the hidden window
// (windowReady: it exists or was made now), the laser, the initialisation
// when asked or needed, and the reflectors, whose reload the start does not
// depend on. False ends the start.
bool PrepareLmfTracker(TrackerLowLevel& driver, bool windowReady, RuvavLMFStatus& status,
                       bool initializeTracker);

// Polls every 0.05 s for up to 10 s: true once done() holds.
bool WaitForLmfDisconnect(const std::function<bool()>& done);

// Starts the tracker's initialisation and waits, through the host's progress
// wait, until `pending` drops. A reported failure of the command clears
// `pending` and gives false; a null exception object waits as on success.
bool InitializeLmfTracker(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                          bool& pending);

// Not full: starts the initialisation without waiting. Full: initialises
// with initialize(), telling the host's status line in tool-bar mode and
// then whether the beam is ready.
bool ReInitializeLmfTracker(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                            bool full, bool& validDistance,
                            const std::function<bool()>& initialize);

// The OLE date of a local wake-up time, to the millisecond.
lmf::DATE LmfDateOf(const QDateTime& time);

// Runs a call in which the tracker goes away on purpose (a shut-down, a
// sleep): its disconnection during the call is no lost connection, so
// `shuttingDown` is set for the call; once the call is over, however it
// ended, it is cleared, so that a later loss of the tracker is one.
template <typename Call> auto WhileShuttingDown(bool& shuttingDown, Call&& call) {
    const QScopedValueRollback<bool> rollback(shuttingDown, true);
    return call();
}

// Sends the tracker to sleep until `until`, while shutting down.
bool SleepLmfTracker(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                     const QDateTime& until, bool& shuttingDown);
