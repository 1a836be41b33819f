#pragma once
// The ADM check and calibration: compares the absolute distance meter with
// the interferometer at the same points; with enough stations their mean
// difference becomes the reflector's ADM extra offset.
#include "kestrane/base/reflector.h"
#include "kestrane/checks/opcheck.h"

#include <QStringList>

class ADMcheck_cal : public OpCheck {
    DECLARE_SERIAL(ADMcheck_cal)
public:
    static constexpr double kDefaultTolerance = 0.000254; // 0.01 in

    // No tracker service: the form an archive creates.
    ADMcheck_cal();
    // The first acquisition is named "ADM Check/Cal. Acquisition".
    explicit ADMcheck_cal(TrackerWrapper* wrapper);
    ~ADMcheck_cal() override;

    // The check's record, then a version byte (1) and the tolerance (absent
    // in version 0, which keeps the tolerance held).
    void Serialize(CArchive& ar) override;

    // The single-argument run stays the base one: false.
    using OpCheck::RunCheck;
    // The interactive check with its dialog: true when the operator applied
    // the mean difference, which result then carries as its ADM offset. The
    // report takes the dialog's lines in every case.
    virtual bool RunCheck(UBProcessor* processor, const Reflector& initial, Reflector& result,
                          QStringList& report);
    // One station at the current position, without a dialog; the distance
    // mode is put back on every exit. True when the difference is within
    // the tolerance's magnitude.
    bool OpCheckHere();
    // One station: the IFM distance at the current point, a jog away (when
    // jog is set), an ADM search back and the ADM distance, then the IFM
    // locked on again. Metres; false with the operator told why.
    bool MeasureStation(bool jog, double& ifmDistance, double& admDistance);

    double tolerance = kDefaultTolerance; // metres; the dialog's threshold
    // The initial reflector of the latest run; its name heads the report.
    Reflector reflector;
};
