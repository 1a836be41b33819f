#pragma once
// A high point: the spatial scan's stream reduced to its highest sample along
// one axis of the working frame, or its farthest from that axis. It is sent
// at the end and, with "Allow Reset", each time the reflector has moved away
// from it by the reset distance; the host then sees one point per hump.
#include "kestrane/base/tkrdata.h"
#include "kestrane/process/multiptno.h"
#include "ulvo/vector.h"

class HighPointNO : public MultiPtNO {
public:
    // The point types of "Point Type".
    static constexpr int kAlongAxis = 0;
    static constexpr int kFromAxis = 1;
    static constexpr double kNoHeight = -10000000.0;

    HighPointNO() = default;
    NotificationObject* MakeNewCopy() const override;
    void InitDialog() override;
    bool Start() override;
    bool ResumeProcess(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Done sends the best point unless resets are in use.
    bool OnUserEnd(bool done) override;
    void OnTrackerEvent(int event) override;
    // The caller's Done sends the best point as the operator's does.
    bool Stop(bool done) override;
    bool OnData(TkrDataSet& batch) override;
    bool ShowsStatusInRMSMonitor() override { return false; }

    bool StartScan();
    // Whether the sample is at least as high as the best height (working
    // frame, inches); it then becomes the best height.
    bool IsNewHighPoint(const TkrData& sample, int axis, int pointType, TkrData& best);
    // Whether the sample has moved away from the best point by the reset
    // distance; it then becomes the reset point and no high point is held.
    bool CheckReset(const TkrData& sample, int axis, int pointType, TkrData& best);
    // The point less the planar offset along (or away from) the axis, to
    // the processor; the point takes the offset position.
    void SendHighPoint(TkrData& point, const QString& text);

    // Set by StartScan from "Reset Distance" when "Allow Reset" is on.
    void SetResetDistance(double inches) { m_resetDistance = inches; }
    const TkrData& GetBestPoint() const { return m_best; }
    double GetBestHeight() const { return m_bestHeight; }
    double GetResetDistance() const { return m_resetDistance; }
    // The position-update time every high point shares starts again.
    static void ForgetLastUpdateTime() { s_lastUpdateKnown = false; }

private:
    int Axis() const;
    int PointType() const;
    // The end's send: the best point unless resets are in use.
    void SendBestAtEnd();

    TkrData m_best;
    Vector m_resetPoint; // inches, working frame
    bool m_resetPointHeld = false;
    double m_bestHeight = kNoHeight; // inches
    double m_resetDistance = 0.0;    // inches
    bool m_highPointHeld = false;
    bool m_firstDataSeen = false;

    static quint32 s_lastUpdateTime;
    static bool s_lastUpdateKnown;
};
