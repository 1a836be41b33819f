// The target and tip the operator picks on the controller, followed in the
// reflector library: the matching definition becomes active, the host is
// told, and a probe's model goes when a plain target follows it. A LAS
// probe hands the tracker to the scanner; the target's positions go to the
// arrival; the SVI set-up takes the controller's reflectorless target.
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "kestrane/drivers/lmfats/lmfatswindowsmessenger.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfreflectors.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvoprogress.h"

using namespace lmf;

namespace {

constexpr int kAnnounceBeep = 64;
constexpr int kNoInteraction = 2;
constexpr double kScannerMatchWait = 1.0; // seconds
constexpr double kSettleWait = 0.5;       // seconds
constexpr UINT kProbeErrorBox = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;

void ShowProbeError(const char* text, const QString& probeName) {
    // The text is translated before the name is put in, so each translation must keep its single
    // %s.
    MessageBox(QString::asprintf(qUtf8Printable(Tr(text)), qUtf8Printable(probeName)),
               Tr("Probe Error"), kProbeErrorBox);
}

} // namespace

// ---- The steps the handlers share ----------------------------------------------------------

void LmfAtsDriverBase::TellHostOfActiveReflector() {
    Messenger().PostMessage(LmfAtsWindowsMessenger::kMatchActiveReflector);
}

void LmfAtsDriverBase::CheckValidDistance() {
    CheckLmfBeamOnTarget(*this, m_pLmfTracker);
}

void LmfAtsDriverBase::DropProbeModel() {
    // The tip index goes with the model; otherwise a later tip event could store the old probe's
    // face on the new definition. -1 is also its starting value.
    Remove6DTargetModel();
    m_activeTipIndex = -1;
}

// ---- The target events -----------------------------------------------------------------------

void LmfAtsDriverBase::OnTargetSelectedChanged(const LmfPtr<LmfTargets>& targets,
                                               const LmfPtr<LmfTarget>& target) {
    // No target selected is treated as a broken beam, and the library's active reflector is not
    // touched on this path.
    if (!target)
        OnBeamBroken();
    else
        ProcessTargetSelectedChanged(targets, target);
}

void LmfAtsDriverBase::ProcessTargetSelectedChanged(const LmfPtr<LmfTargets>&,
                                                    const LmfPtr<LmfTarget>& target) {
    FollowSelectedTarget(target);
}

void LmfAtsDriverBase::OnLmfTargetPositionChanged(const LmfPtr<LmfUnknown>& target) {
    if (!target)
        return;
    Guarded("OnTargetPositionChanged", [&] {
        OnTargetPositionChanged(target.Query<LmfMeasurementResult>());
        return true;
    });
}

void LmfAtsDriverBase::OnActiveTipChanged(const LmfPtr<LmfUnknown>& tip) {
    FollowActiveTip(tip);
}

// ---- A target selected on the controller --------------------------------------------------------

void LmfAtsDriverBase::FollowSelectedTarget(const LmfPtr<LmfTarget>& target) {
    // The kind of target decides how its definition is found: a surface or sphere target by its
    // own name, a plain reflector by the name last made active, a probe in FollowSelectedProbe.
    // Each kind is recognised by a query that comes back empty for the others.
    Guarded("ProcessTargetSelectedChanged", [&] {
        if (!target)
            return true;
        // Read before anything changes, because the branches below replace the active reflector
        // and still need to know whether a probe came before.
        const bool probeActive = reflectors->GetActiveReflector().is6D;
        if (target.Query<LmfSurfaceTarget>() || target.Query<LmfSphereTarget>()) {
            if (probeActive)
                DropProbeModel();
            // The measurement target follows the controller even when the library has no
            // definition of that name; only the host's message, the distance check and the beep
            // are then left out.
            m_pActiveTarget = target->MeasurementTarget();
            if (!reflectors->SetActiveReflectorByName(target->Name()))
                return true;
            TellHostOfActiveReflector();
            CheckValidDistance();
            BeepUser(kAnnounceBeep);
            return true;
        }
        const auto probe = target.Query<LmfProbe>();
        if (!probe) {
            const auto reflector = target.Query<LmfReflector>();
            if (!reflector)
                return true;
            m_pActiveTarget = reflector->MeasurementTarget();
            // From one plain reflector to another the library's choice stays as it is, so the host
            // gets no message, only the distance check and the beep.
            if (!probeActive) {
                CheckValidDistance();
                BeepUser(kAnnounceBeep);
                return true;
            }
            // Back from a probe: the reflector last made active, else the
            // default one.
            bool matched = reflectors->SetActiveReflectorByName(m_activeReflectorName);
            QString found;
            if (!matched && reflectors->FindReflectorWithStringsInName(
                                reflectorSizeToken, QStringLiteral("RRR"), found)) {
                // The trait lets a default that was found count as matched even when making it
                // active fails, so the host is still told.
                matched = reflectors->SetActiveReflectorByName(found) ||
                          m_traits.announcesFoundDefaultReflector;
            }
            if (matched) {
                TellHostOfActiveReflector();
                CheckValidDistance();
                BeepUser(kAnnounceBeep);
            }
            // Done whether or not a definition matched: the probe is gone from the beam in either
            // case.
            DropProbeModel();
            return true;
        }
        FollowSelectedProbe(probe);
        return true;
    });
}

void LmfAtsDriverBase::FollowSelectedProbe(const LmfPtr<LmfProbe>& probe) {
    // Set before any library lookup, so the measurement target follows the probe even when no
    // definition is found for it.
    m_pActiveTarget = probe->MeasurementTarget();
    const QString productName = probe->ProductName();
    const QString name = probe->Name();
    QString found;
    if (productName.contains(QStringLiteral("LAS"))) {
        // The probe's name stays the last one when the library lacks it.
        if (reflectors->FindReflectorWithStringsInName(name, QString(), m_activeProbeName)) {
            reflectors->SetActiveReflectorByName(name);
            SetActiveTargetToMatchActiveReflector(true);
            TellHostOfActiveReflector();
            Delay(kScannerMatchWait, 1);
        }
        // The hand-over happens whether or not the library knows the scanner's probe. The answer
        // carries nothing, as it is false on each path.
        SwitchFromLmfToLas();
        return;
    }
    // Kept for FollowActiveTip, which gets only the tip and needs the probe's name to search for
    // the pair.
    m_activeProbeName = name;
    const LmfPtr<LmfProbeFaces> faces = probe->Faces();
    const auto selectedFace = [&faces]() -> LmfPtr<LmfProbeFace> {
        // The selected face is asked for only when there is at least one; otherwise the null makes
        // both callers skip the face.
        return faces->Count() >= 1 ? faces->Selected() : nullptr;
    };
    const LmfPtr<LmfTips> tips = probe->Tips();
    if (tips->Count() > 0) {
        // The face's id is parked in the tip index until the tip event arrives; FollowActiveTip
        // then writes it into the matched definition as its current face.
        if (const LmfPtr<LmfProbeFace> face = selectedFace())
            m_activeTipIndex = face->Id()->Value();
        // The tip event that follows makes the match.
        if (tips->Selected())
            return;
        // Tips are known but none is selected, so no tip event can be counted on and the probe's
        // name alone has to find the definition.
        if (reflectors->FindReflectorWithStringsInName(name, QString(), found)) {
            reflectors->SetActiveReflectorByName(found);
            CheckValidDistance();
            TellHostOfActiveReflector();
            BeepUser(kAnnounceBeep);
        } else if (GetUserInteractionMode() != kNoInteraction) {
            ShowProbeError("No tip attached to probe %s!", name);
        }
        return;
    }
    // A probe without tips also matches by name alone, and its face is stored at once since there
    // is no tip event to wait for.
    if (!reflectors->FindReflectorWithStringsInName(name, QString(), found)) {
        ShowProbeError("No target defined called %s!", name);
        return;
    }
    reflectors->SetActiveReflectorByName(found);
    TellHostOfActiveReflector();
    if (const LmfPtr<LmfProbeFace> face = selectedFace()) {
        // This is a local copy: the new face id reaches the library only through SetReflector.
        Reflector active = reflectors->GetActiveReflector();
        active.currentFaceId = face->Id()->Value();
        reflectors->SetReflector(active);
    }
}

// ---- A tip mounted on the probe ---------------------------------------------------------------

void LmfAtsDriverBase::FollowActiveTip(const LmfPtr<LmfUnknown>& tip) {
    AtHandlerBoundary(QStringLiteral("ProcessActiveTipChanged"), [&] {
        // A missing tip is reported under the name of the last probe followed, and the active
        // definition stays.
        if (!tip) {
            ReportLmfMissingTip(*this, m_activeProbeName);
            return;
        }
        LmfGuard guard = LmfActiveTipGuard();
        // For the families with this trait, an empty exception during the read does not end the
        // handler; the search below then uses whatever tipText holds.
        guard.nullExceptionGoesOn = m_traits.tipReadGoesOnAfterEmptyException;
        QString tipText;
        const LmfGuardOutcome read = RunGuarded(*this, m_pLmfTracker, guard, [&] {
            const LmfPtr<LmfTip> mounted = tip.Query<LmfTip>();
            // Thrown inside the guard, so an object that is no tip takes the same route as a
            // failed COM call.
            if (!mounted)
                throw LmfComError(E_POINTER, QStringLiteral("LmfTip"));
            ReadLmfTipName(mounted, tipText);
        });
        if (read == LmfGuardOutcome::Failed)
            return;
        // The leniency is for reading the name only. The same guard is used again below, so it has
        // to be withdrawn first.
        guard.nullExceptionGoesOn = false;
        RunGuarded(*this, m_pLmfTracker, guard, [&] {
            QString found;
            // Both texts must be found in the definition's name, because one probe can have a
            // definition for each of its tips.
            if (!reflectors->FindReflectorWithStringsInName(m_activeProbeName, tipText, found))
                return;
            reflectors->SetActiveReflectorByName(found);
            CheckValidDistance();
            if (m_traits.announcesTipWithoutWindow || m_pMessenger->IsCreated())
                TellHostOfActiveReflector();
            // The face id comes from FollowSelectedProbe, or is -1 when none was stored. It is
            // written to a copy, which SetReflector puts back.
            Reflector active = reflectors->GetActiveReflector();
            active.currentFaceId = m_activeTipIndex;
            reflectors->SetReflector(active);
            BeepUser(kAnnounceBeep);
        });
    });
}

// ---- The hand-over to the LAS scanner -------------------------------------------------------

bool LmfAtsDriverBase::SwitchFromLmfToLas() {
    // Keeps a second hand-over from starting inside the first, as the steps below include waits
    // and the end of the connection. The flag must therefore be lowered again on the way out.
    if (s_bSwitchingLmfLas)
        return false;
    s_bSwitchingLmfLas = true;
    {
        // The block limits the progress display's life: it is gone before the beam state is
        // refreshed below.
        UlvoProgress progress(Tr("Connecting to LAS"), 0, 1);
        progress.Start(Tr("Disconnecting from LMF"));
        progress.SetMsg(Tr("Please Wait..."));
        if (Units::toolBarModeOn) {
            OnSetVXIRCBeamStateWaiting();
            UpdateVXIRCStatusErrorMsg(Tr("Connecting to LAS"), true);
        }
        // The status changes only when the connection really ended; after a failure the driver
        // still counts as started.
        if (TerminateTracker()) {
            m_status.started = false;
            m_status.secondStateFlag = true;
            progress.Kill();
        }
    }
    if (Units::toolBarModeOn) {
        // Set before the pause and the refresh, so that UpdateBeamState does not start from a
        // distance flag left by the old connection.
        m_status.validDistance = true;
        Delay(kSettleWait, 1);
        ResetStatusPollCount();
        UpdateBeamState();
    }
    s_bSwitchingLmfLas = false;
    return false;
}

// ---- The SVI set-up -------------------------------------------------------------------------

bool LmfAtsDriverBase::SetInstForSVIMeas() {
    return Guarded("SetInstForSVIMeas", [&] {
        // Thrown within Guarded, so a missing tracker is handled as a COM failure and not as a
        // crash on the next line.
        if (!m_pLmfTracker)
            throw LmfComError(E_POINTER, QStringLiteral("LmfTracker"));
        const LmfPtr<LmfTargets> targets = m_pLmfTracker->Targets();
        for (qint32 i = 0; i < targets->Count(); ++i) {
            const auto surface = targets->Item(i).Query<LmfSurfaceTarget>();
            if (!surface)
                continue;
            Reflector active;
            if (GetActiveReflector(active).is6D)
                DropProbeModel();
            m_pActiveTarget = surface->MeasurementTarget();
            // A surface target the library does not know is passed over, so the first one with a
            // definition wins.
            if (!reflectors->SetActiveReflectorByName(surface->Name(), false))
                continue;
            TellHostOfActiveReflector();
            CheckValidDistance();
            // Half a second to settle before the caller is told that it may measure.
            Delay(kSettleWait, 1);
            return true;
        }
        // Reached when the controller has no surface target, or none whose name the library knows.
        return false;
    });
}
