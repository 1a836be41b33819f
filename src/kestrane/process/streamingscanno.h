#pragma once
// What the streaming scans share: the driver streams observations until the
// process stops it, and the multi-point base batches them. The spatial scan
// keeps a few rules of its own (its plane ranges show "Done [F5]", a
// finished three-plane point ends it at once, a 6D loop starts paused, and
// its point count follows the plane being measured); the temporal, custom
// and touch-trigger scans differ from each other only in the driver's scan
// and in what they do with a batch.
#include "kestrane/process/multiptno.h"

class StreamingScanNO : public MultiPtNO {
public:
    void InitDialog() override;
    bool Start() override;
    bool ResumeProcess(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The measurement routine of Start and every resume: the driver's scan,
    // then the wait until paused (true) or ended (false).
    bool RunScan();

protected:
    struct Texts {
        const char* caption;
        const char* projectionLabel;
        const char* shiftLabel;
    };
    StreamingScanNO(const Texts& texts, bool spatialRules)
        : m_texts(texts), m_spatialRules(spatialRules) {}

    // Starts the driver's scan; false when it refuses.
    virtual bool StartDriverScan(TrackerLowLevel& driver) = 0;
    // "Points", or 0 when the stop trigger is " beam break" or " loop".
    int PointLimit() const;
    // The points the plane being measured needs; false when none is.
    bool PlanePointsNeeded(int& needed, QString* label = nullptr, QString* monitor = nullptr) const;

private:
    void PlaneRange(int needed);

    Texts m_texts;
    bool m_spatialRules;
};
