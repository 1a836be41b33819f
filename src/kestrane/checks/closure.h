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

    // The closure dialog is not part of this build: logs so and answers
    // false.
    bool RunCheck(UBProcessor* processor) override;
};
