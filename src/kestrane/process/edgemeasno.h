#pragma once
// Edge points: a temporal scan while the operator moves a ball reflector
// against an edge. Each time the measurement library's edge object reports a
// contact with the edge plane the tracker stops and the operator resets the
// beam; the second contact gives the two edge points, sent as one scan.
#include "kestrane/process/multiptno.h"

class EdgeMeasNO : public MultiPtNO {
public:
    static constexpr int kContactsNeeded = 2;
    static constexpr quint32 kUpdatePeriodMs = 500;

    EdgeMeasNO() = default;
    NotificationObject* MakeNewCopy() const override;
    void InitDialog() override;
    // Refuses an acquisition without an edge plane.
    bool Start() override;
    bool ResumeProcess(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Beam lost: paused with the reason; found: resumed; the driver's aborts
    // end the process; nothing else.
    void OnTrackerEvent(int event) override;
    bool OnData(TkrDataSet& batch) override;
    bool ShowsStatusInRMSMonitor() override { return true; }

    bool StartEdgeScan();
    // One contact; the second computes and sends the edge points and ends
    // the process.
    bool AddEdgeContact(const TkrData& sample);

    int ContactsFound() const { return m_contactsFound; }
    // The position-update time every edge measurement shares starts again.
    static void ForgetLastUpdateTime() { s_lastUpdateKnown = false; }

private:
    QString ContactPrompt() const;
    double ReflectorRadiusInches() const;

    int m_contactsFound = 0;

    static quint32 s_lastUpdateTime;
    static bool s_lastUpdateKnown;
};
