#pragma once
// The reflector-centre check: how far a reflector's optical centre lies from
// the centre of its mount, seen while the operator turns it in a nest. The
// check keeps its results in a log of its own, stored with the settings.
#include "kestrane/checks/opcheck.h"
#include "ulvo/logwrapper.h"

class ReflectorCenter : public OpCheck {
    DECLARE_SERIAL(ReflectorCenter)
public:
    // No tracker service: the form an archive creates.
    ReflectorCenter();
    // The first acquisition (the baseline's) is named "Reflector Center
    // Baseline", the second (the samples') "Reflector Center".
    explicit ReflectorCenter(TrackerWrapper* wrapper);
    ~ReflectorCenter() override;

    // The check's record, the results log's record, then a byte (0), read
    // and ignored.
    void Serialize(CArchive& ar) override;

    // The reflector-centre dialog; it has no OK button, so closing it
    // answers false.
    bool RunCheck(UBProcessor* processor) override;

    LogWrapper results;
};
