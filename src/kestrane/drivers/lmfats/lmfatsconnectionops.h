// Part of LmfAtsDriverBase's declaration, included inside its class body
// among the public operations. The connection: the start-up and its family
// hooks, the connection's ends, the event connections and the trackers
// found on the network.

// ---- Start-up and the ends of the connection ---------------------------------

// Connects, checks the tracker, joins the sinks, sets the units, reads the
// state, waits for the laser and initialises; false when it gave up.
bool StartTracker() override;
// Undoes the connections but the tracker events', which must still bring
// "Disconnected"; the tracker object stays.
bool DisconnectTracker() override;
bool TerminateTracker() override;
bool ShutDownTracker() override;
bool TrackerSleep(const QDateTime& until) override;
bool InitTracker() override;
bool ReInitTracker(bool full) override;
bool SetTrackerIP(const QString& address) override;
bool SetStartParams(TkrStartParams& params) override;
bool IsScannerActive() override;
QString GetTrackerIP() override;
bool SetRunInSimulation() override;

// ---- The family's hooks of the start-up -----------------------------------------

// The checks of the connected tracker's family and mount: an AT40x, or a
// tracker without the ATS600 view where the family refuses it, ends the
// program; an open quick release is pointed out. False ends the start.
bool CheckTrackerFamily();
// The selected target as the start and the target events hand it on.
virtual void ProcessTargetSelectedChanged(const lmf::LmfPtr<lmf::LmfTargets>& targets,
                                          const lmf::LmfPtr<lmf::LmfTarget>& target);
// What runs while the tracker is released for the Tracker Pilot checks;
// nothing unless the family has a checks dialog.
virtual void RunReleasedTrackerChecks() {}

// ---- The connection's state ---------------------------------------------------

// The tracker's firmware texts; true when the installed one is the newer.
bool CheckLmfFirmwareVersion(QString& installed, QString& expected);
// Replaces the discovered-tracker list with what the finder lists now.
void DiscoverLmfTrackers();
// The address of the first discovered tracker whose line holds the text.
bool LookupDiscoveredTracker(const QString& text);
// The profile walk the connections and their undoing share.
ProfileKinds FindProfileKinds();
const std::vector<LmfEventConnections::Connection>& AdviseRecords() const {
    return m_adviseCookies.Connections();
}
// The tracker is connected and neither handed to nor being handed to the
// LAS scanner.
bool IsIdleConnected() const;
