#pragma once
// The tracker's own go-and-measure: the tracker drives to the target of the
// drive instructions, locks on there and measures in one driver command,
// optionally followed by the second face. It takes the discrete point's
// point step, except that a reflector never makes it resume by itself and
// a process that sends updates does not finish on its sent count. The
// driver's command handles the lock itself: beam loss and recovery neither
// pause nor resume the process.
#include "kestrane/process/discreteptno.h"

class GoAndMeasureNO : public DiscretePtNO {
public:
    GoAndMeasureNO() = default;
    ~GoAndMeasureNO() override = default;

    NotificationObject* MakeNewCopy() const override;
    void InitDialog() override;
    bool Start() override;
    bool PauseProcess(bool stopTracker) override;
    bool ResumeProcess(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTrackerEvent(int event) override;
    bool OnData(TkrDataSet& samples) override;

    // Goes, measures and hands the point on, both faces with "Front/Back".
    bool MeasurePoint();

    // The fixed last argument of the driver's go-and-measure.
    static constexpr double kGoAndMeasureValue = 20.0;

protected:
    bool SelfResumingReflector() const override { return false; }
    bool FinishesOnSentCount() const override { return false; }

private:
    bool StartPoint();
    bool ResumePoint();

    bool m_finished = false;
};
