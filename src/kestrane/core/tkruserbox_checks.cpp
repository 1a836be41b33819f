// The facade's operator checks and compensations.
#include "kestrane/core/tkruserbox.h"

#include "framework/ui/messagebox.h"
#include "kestrane/checks/admcheck_cal.h"
#include "kestrane/checks/ballbar.h"
#include "kestrane/checks/closure.h"
#include "kestrane/checks/drift.h"
#include "kestrane/checks/ifmcheck_cal.h"
#include "kestrane/checks/reflectorcenter.h"
#include "kestrane/checks/twoface.h"
#include "kestrane/core/trackerwrapper.h"
#include "ulvo/ulvolang.h"

// Runs the closure check only when the tracker has a home position. Otherwise it tells the
// operator and the report that the check does not apply, and nothing is measured.
bool TkrUserBox::ClosureOpCheck(UBProcessor* processor) {
    if (HasHome())
        return m_closure->RunCheck(processor);

    // Trackers without a nest have no home position to re-measure.
    if (m_wrapper->GetUserInteractionMode() != 2) {
        // The message box is skipped in user interaction mode 2, so in that mode the report entry
        // below is the only notice given.
        MessageBox(Tr("This tracker has no SMR nest, so Closure check does not apply.\nYou may "
                      "want to perform a drift check."),
                   Tr("No Tracker Mounted Nest"),
                   MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
    }
    // Sent in every interaction mode, outside the test above, so the skipped check leaves a trace
    // even when no message box was shown.
    m_wrapper->OnReportDataAvailable(
        {Tr("No Tracker Mounted Nest"),
         Tr("Attempted Closure Check. This tracker has no smr nest, so Closure Check does not "
            "apply.")});
    // True here means that there was nothing to check, not that closure was measured; a caller
    // cannot tell the two apart from the result.
    return true;
}

// The result reflector and the report lines are filled, if at all, by the check object; nothing is
// preset or cleared here.
bool TkrUserBox::ADMOpCheck(UBProcessor* processor, const Reflector& reference, Reflector& result,
                            QStringList& report) {
    return m_admCheck->RunCheck(processor, reference, result, report);
}

bool TkrUserBox::IFMOpCheck(UBProcessor* processor, const Reflector& reference, Reflector& result,
                            QStringList& report) {
    return m_ifmCheck->RunCheck(processor, reference, result, report);
}

bool TkrUserBox::BallBarOpCheck(UBProcessor* processor) {
    return m_ballBar->RunCheck(processor);
}

bool TkrUserBox::DriftOpCheck(UBProcessor* processor) {
    return m_drift->RunCheck(processor);
}

bool TkrUserBox::TwoFaceOpCheck(UBProcessor* processor) {
    return m_twoFace->RunCheck(processor);
}

bool TkrUserBox::ReflectorCenterOpCheck(UBProcessor* processor) {
    return m_reflectorCenter->RunCheck(processor);
}

bool TkrUserBox::ADMOpCheckHere() {
    return m_admCheck->OpCheckHere();
}

bool TkrUserBox::TwoFaceOpCheckHere() {
    return m_twoFace->OpCheckHere();
}

// Works on the same m_drift object that DriftOpCheck runs, so it affects the reference points that
// a later drift check finds.
void TkrUserBox::ClearDriftRefPts() {
    m_drift->ClearRefPts();
}

// Without an IFM the wrapper is not asked, and the caller gets a default-constructed Vector that
// carries no sign of being a placeholder.
Vector TkrUserBox::GetClosureBaseline() {
    return HasIFM() ? m_wrapper->GetClosureBaseline() : Vector();
}

bool TkrUserBox::TrackerSpecificOpChecks_Cals() {
    return m_wrapper->TrackerSpecificOpChecks_Cals();
}

// The kind is passed on unexamined, so which values are valid is for the wrapper to decide.
bool TkrUserBox::RunAutomatedMfcrChecks_Cals(const int& kind) {
    return m_wrapper->RunAutomatedMfcrChecks_Cals(kind);
}

bool TkrUserBox::SelectTkrCompensation(const QString& name) {
    return m_wrapper->SelectTkrCompensation(name);
}

bool TkrUserBox::RunCompIT() {
    return m_wrapper->RunCompIT();
}

bool TkrUserBox::RunAutoCompNoUI(bool flag) {
    return m_wrapper->RunAutoCompNoUI(flag);
}

bool TkrUserBox::RunFaroDirectAngularAccuracyCheck() {
    return m_wrapper->RunFaroDirectAngularAccuracyCheck();
}

bool TkrUserBox::RunFaroDirectIFMADMCheck() {
    return m_wrapper->RunFaroDirectIFMADMCheck();
}

bool TkrUserBox::RunFaroDirectSelfComp() {
    return m_wrapper->RunFaroDirectSelfComp();
}

bool TkrUserBox::RunFaroNoUIAAC() {
    return m_wrapper->RunFaroNoUIAAC();
}

bool TkrUserBox::RunFaroNoUIQuickCompensation() {
    return m_wrapper->RunFaroNoUIQuickCompensation();
}
