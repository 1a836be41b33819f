#pragma once
// The closure check: measures the reflector at home again and compares the
// observation with the closure baseline the home process stored.
#include "kestrane/checks/opcheck.h"

class Closure : public OpCheck {
    DECLARE_SERIAL(Closure)
public:
    // No tracker service: the form an archive creates.
    Closure();
    // The first acquisition is named "Closure Acquisition".
    explicit Closure(TrackerWrapper* wrapper);
    ~Closure() override;

    // The check's record, then a version byte (0), read and ignored.
    void Serialize(CArchive& ar) override;

    // Runs the closure dialog; true when it ended with OK. The report
    // reaches the processor only through the dialog's "Log".
    bool RunCheck(UBProcessor* processor) override;
};
