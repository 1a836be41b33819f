#pragma once
// The base of the operational checks: the measuring settings a check
// measures with (one or two acquisitions), the tracker service it measures
// on, the rules that force those settings to what a check point needs, and
// the record every check writes first.
#include "framework/object.h"
#include "kestrane/model/msinglept.h"
#include "ulvo/vector.h"

#include <QString>
#include <memory>

class TrackerWrapper;
class UBProcessor;

// How every check measures its points: a working copy of the acquisition,
// taken once (the values the operator may be editing in its parameter
// dialog count) and used for each point of one measurement. Each point's
// out-of-tolerance results are confirmed with the operator and the tracker
// ends on the face it started on.
class CheckPointCopy {
public:
    // Without an acquisition, or with one that is not a discrete point,
    // nothing is measured.
    CheckPointCopy(TrackerWrapper* wrapper, const MAcquisition* acquisition);

    // One point: the front position in inches and the distance-and-angles
    // vector (distance in metres); false when nothing was measured.
    bool Measure(Vector& inches, Vector& dhv) const;
    bool Measure(Vector& inches) const;

private:
    TrackerWrapper* m_wrapper;
    std::unique_ptr<MEntity> m_state;
    MSinglePt* m_copy = nullptr;
};

class OpCheck : public CObject {
    DECLARE_SERIAL(OpCheck)
public:
    // Two default discrete-point acquisitions and no tracker service: the
    // form an archive creates, which still reads its record.
    OpCheck();
    explicit OpCheck(TrackerWrapper* wrapper);
    ~OpCheck() override;
    OpCheck(const OpCheck&) = delete;
    OpCheck& operator=(const OpCheck&) = delete;

    // Record: version byte (1), the first acquisition's record, the second
    // acquisition's record (absent in version 0, which keeps the second
    // acquisition as it was). A record that fails to load changes nothing.
    void Serialize(CArchive& ar) override;

    // The check rules on the first or second acquisition: one point, no
    // front/back, and sampling on the controller as the tracker allows or
    // demands; with showMessage a box tells the operator what had to be
    // corrected. False without a tracker service (nothing changes).
    virtual bool ValidateAcquisition(bool showMessage);
    // Runs the check with the operator; the processor receives the report.
    // The base check has nothing to run and answers false.
    virtual bool RunCheck(UBProcessor* processor);
    virtual bool ValidateSecondAcquisition(bool showMessage);

    // The acquisitions' parameter dialogs.
    void EditAcquisition();
    void EditSecondAcquisition();
    // A copy of the inches vector scaled to metres.
    static void InchesToMeters(const Vector& inches, Vector& meters);
    // The check rules on a discrete-point acquisition of the tracker
    // service: one point and no front/back; with sampling, sampling on the
    // controller as the tracker allows or demands, the acquisition's
    // parameter dialog refreshed and the box's text ending in a line with
    // the sampling correction; without, the dialog refreshed only after a
    // correction shown. who names the caller in the log when there is no
    // tracker service. False when nothing could be checked.
    static bool ApplyCheckRules(TrackerWrapper* wrapper, MAcquisition* acquisition,
                                bool showMessage, bool sampling, const QString& who);

    MAcquisition* GetAcquisition() const { return m_acquisition.get(); }
    MSinglePt* GetSecondAcquisition() const { return m_secondAcquisition.get(); }
    // Not owned; null in the form an archive creates.
    TrackerWrapper* GetTrackerWrapper() const { return m_wrapper; }

protected:
    // The check measures with the given first acquisition, which it owns:
    // the ball-bar check's is a spatial scan.
    OpCheck(TrackerWrapper* wrapper, MAcquisition* acquisition);

    // What a check's own record reads after the base part: the base part
    // is read into copies of the acquisitions, and handed over by
    // CommitBase only once the whole record was read.
    struct LoadedBase {
        std::unique_ptr<MAcquisition> acquisition;
        std::unique_ptr<MSinglePt> secondAcquisition;
    };
    LoadedBase LoadBase(CArchive& ar) const;
    void CommitBase(LoadedBase& loaded);
    // The record of a check with nothing of its own: the base part and a
    // version byte.
    void SerializeBaseAndVersion(CArchive& ar, BYTE version);

private:
    std::unique_ptr<MAcquisition> m_acquisition;
    std::unique_ptr<MSinglePt> m_secondAcquisition;
    TrackerWrapper* m_wrapper = nullptr;
};
