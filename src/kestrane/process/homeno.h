#pragma once
// Sends the tracker home (a total station: a power search) with a reflector
// and, for the trackers that need it, measures the home position as the
// closure baseline that later closure checks compare against. The process
// owns the result processor the manager made for it.
#include "kestrane/process/notificationobject.h"
#include "ulvo/vector.h"

class MSinglePt;

class HomeNO : public NotificationObject {
public:
    HomeNO() = default;
    // Deletes the processor.
    ~HomeNO() override;

    NotificationObject* MakeNewCopy() const override;
    void InitDialog() override;
    bool Start() override;
    // Samples of the baseline point, averaged once "Samples/Pt." are in.
    bool OnData(TkrDataSet& data) override;
    // The processor's point becomes the wrapper's last good position and its
    // closure baseline under the name. A point the processor rejects leaves
    // both as they were: false.
    virtual bool SetClosureBaseline(const QString& name);

    // The averaged Cartesian position of the baseline samples, inches.
    const Vector& GetBaseline() const { return m_baseline; }

protected:
    bool OwnsProcessor() const override { return true; }
    // The discrete-point acquisition the baseline is sampled with; null when
    // the process was given none.
    MSinglePt* BaselineAcquisition() const;
    // Asks the driver for the baseline samples; false when it refuses.
    bool MeasureBaseline();
    // Pumps messages until the samples are in; false once the dialog is gone.
    bool WaitForBaseline();

    Vector m_baseline;
};
