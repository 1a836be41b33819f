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
    // The interactive check; its dialog is not part of this build: logs so
    // and answers false, leaving result and report untouched.
    virtual bool RunCheck(UBProcessor* processor, const Reflector& initial, Reflector& result,
                          QStringList& report);
    // One station at the current position, without a dialog. It drives
    // with the facade's ADM search and IFM lock, which the check cannot
    // reach in this build: logs so and answers false.
    bool OpCheckHere();

    double tolerance = kDefaultTolerance; // metres; the dialog's threshold
    // The initial reflector of the latest run; its name heads the report.
    Reflector reflector;
};
