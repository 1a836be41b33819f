// How the AT960/930 follows the targets, probes and tips the operator
// chooses on the tracker: the host's active reflector, the host's target
// match and the beam's flags kept in step, and tips deselected by name.
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/faceoffset.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/lmf9x0/lmfwindowsmessenger.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfreflectors.h"
#include "ulvo/ulvolang.h"

#include <array>

using namespace lmf;

namespace {

constexpr int kAnnounceBeep = 64;
constexpr UINT kProbeErrorBox = MB_ICONHAND | MB_SETFOREGROUND | MB_TOPMOST;
constexpr int kNoBoxMode = 2;
constexpr double kScannerSwitchPause = 1.0; // seconds
// From this firmware on a probe may be measured without a tip.
constexpr std::array<int, 3> kTiplessFirmware{2, 2, 4};
constexpr const char* kNoTip = "No tip attached to probe %s!\nSystem Software v.2.2.4 or greater "
                               "allows this.";

bool IsScannerKind(const QString& kind) {
    return kind.contains(QStringLiteral("LAS")) || kind.contains(QStringLiteral("AP"));
}

bool IsTProbeKind(const QString& kind) {
    return kind.contains(QStringLiteral("T-Probe"));
}

bool FirmwareBeforeTipless(const std::array<int, 4>& firmware) {
    for (std::size_t i = 0; i < kTiplessFirmware.size(); ++i)
        if (firmware[i] != kTiplessFirmware[i])
            return firmware[i] < kTiplessFirmware[i];
    return false;
}

QString NoTipText(const QString& probe) {
    return QString::asprintf(qUtf8Printable(Tr(kNoTip)), qUtf8Printable(probe));
}

// The probe measured without a tip: the tracker holds the probe already and
// never selects one as a whole, so only the library changes.
bool ActivateProbeWithoutTip(ReflectorWrapper& library, const QString& name) {
    return library.SetActiveReflectorInUI(name);
}

} // namespace

void RuvavLMFLowLevel::TellHostActiveReflector() {
    if (messenger)
        messenger->PostMessage(LMFWindowsMessenger::kMatchActiveReflector);
}

void RuvavLMFLowLevel::ConfirmBeam() {
    CheckLmfBeamOnTarget(*this, lmfTracker);
}

void RuvavLMFLowLevel::SetActiveFace(int faceId) {
    Reflector active;
    if (!reflectors->GetActiveReflector(active))
        return;
    active.currentFaceId = faceId;
    reflectors->SetReflector(active);
}

void RuvavLMFLowLevel::OnLmfTargetSelected(const LmfPtr<LmfTargets>&,
                                           const LmfPtr<LmfTarget>& target) {
    const auto reflector = target.Query<LmfReflector>();
    const auto probe = target.Query<LmfProbe>();
    if (reflector && !probe) {
        activeLmfTarget = reflector->MeasurementTarget();
        Reflector active;
        if (!GetActiveReflector(active).is6D) {
            ConfirmBeam();
            BeepUser(kAnnounceBeep);
            return;
        }
        QString found = activeReflectorName;
        bool made = reflectors->SetActiveReflectorByName(found);
        if (!made && reflectors->FindReflectorWithStringsInName(QStringLiteral("RRR"),
                                                                reflectorSizeToken, found))
            made = reflectors->SetActiveReflectorByName(found);
        if (made) {
            TellHostActiveReflector();
            ConfirmBeam();
            BeepUser(kAnnounceBeep);
        }
        Remove6DTargetModel();
        activeTipIndex = -1;
        return;
    }
    if (!probe)
        return;
    activeLmfTarget = probe->MeasurementTarget();
    const QString kind = probe->ProductName();
    const bool scanner = IsScannerKind(kind);
    activeProbeName = probe->Name();
    const LmfPtr<LmfTips> tips = probe->Tips();
    const LmfPtr<LmfProbeFaces> faces = probe->Faces();
    QString found;
    if (tips->Count() > 0) {
        if (scanner)
            return;
        if (faces->Count() >= 1)
            if (const LmfPtr<LmfProbeFace> face = faces->Selected())
                activeTipIndex = face->Id()->Value();
        if (tips->Selected())
            return;
        if (!reflectors->FindReflectorWithStringsInName(activeProbeName, QString(), found))
            return;
        ActivateProbeWithoutTip(*reflectors, found);
        if (!m_Status.validDistance) {
            if (lmfTracker->Measurement()->Status()->Value() == 0) {
                m_Status.validDistance = true;
                OnBeamValidIFMDistance();
            } else if (FirmwareBeforeTipless(firmwareVersion) && IsTProbeKind(kind) &&
                       GetUserInteractionMode() != kNoBoxMode) {
                MessageBox(NoTipText(activeProbeName), Tr("Probe Error"), kProbeErrorBox);
            }
        }
        TellHostActiveReflector();
        BeepUser(kAnnounceBeep);
        return;
    }
    if (!reflectors->FindReflectorWithStringsInName(activeProbeName, QString(), found)) {
        MessageBox(QString::asprintf(qUtf8Printable(Tr("No target defined called %s!")),
                                     qUtf8Printable(activeProbeName)),
                   Tr("Probe Error"), kProbeErrorBox);
        return;
    }
    reflectors->SetActiveReflectorByName(found);
    TellHostActiveReflector();
    if (faces->Count() >= 1) {
        const qint32 number = faces->Selected()->Id()->Value();
        SetActiveFace(number);
    }
    if (scanner && rdsAutoSwitching) {
        Delay(kScannerSwitchPause, 1);
        SwitchLmfToRds();
    }
}

void RuvavLMFLowLevel::OnLmfActiveTipChanged(const LmfPtr<LmfUnknown>& tip) {
    if (!LmfGuardPasses())
        return;
    const LmfGuard guard = LmfActiveTipGuard();
    AtHandlerBoundary(QStringLiteral("OnLmfActiveTipChanged"), [&] {
        RunGuarded(*this, lmfTracker, guard,
                   [&] { ProcessActiveTipChanged(tip ? tip.Query<LmfTip>() : nullptr); });
    });
}

void RuvavLMFLowLevel::ProcessActiveTipChanged(const LmfPtr<LmfTip>& tip) {
    if (!tip) {
        ActivateProbeWithoutTip(*reflectors, activeProbeName);
        TellHostActiveReflector();
        const auto probe = lmfTracker->Targets()->Selected().Query<LmfProbe>();
        // A target that is no probe has no tip to miss.
        if (!probe)
            return;
        if (FirmwareBeforeTipless(firmwareVersion) && IsTProbeKind(probe->ProductName())) {
            const QString caption = Tr("Probe Error");
            const QString message = NoTipText(activeProbeName);
            SetPromptText(caption);
            SetStatusText(message);
            UpdateVXIRCStatusErrorMsg(message, true);
            OnReportDataAvailable({caption, message});
            if (GetUserInteractionMode() != kNoBoxMode)
                MessageBox(message, caption, kProbeErrorBox);
        }
        return;
    }
    QString tipName = tip->Name();
    const qint32 number = tip->Number()->Value();
    if (number > 1)
        tipName += QString::asprintf(" M%d", number);
    const auto probe = lmfTracker->Targets()->Selected().Query<LmfProbe>();
    if (probe)
        activeProbeName = probe->Name();
    QString found;
    if (!reflectors->FindReflectorWithStringsInName(activeProbeName, tipName, found))
        return;
    reflectors->SetActiveReflectorByName(found);
    // What follows speaks of the probe; a target that is no probe ends here.
    if (!probe)
        return;
    if (IsScannerKind(probe->ProductName()) && rdsAutoSwitching) {
        SetActiveTargetToMatchActiveReflector(true);
        TellHostActiveReflector();
        Delay(kScannerSwitchPause, 1);
        SwitchLmfToRds();
        return;
    }
    ConfirmBeam();
    TellHostActiveReflector();
    SetActiveFace(activeTipIndex);
    BeepUser(kAnnounceBeep);
}

void RuvavLMFLowLevel::ValidateDistanceWhenReady() {
    if (m_Status.validDistance || lmfTracker->Measurement()->Status()->Value() != 0)
        return;
    m_Status.validDistance = true;
    OnBeamValidIFMDistance();
}

void RuvavLMFLowLevel::TakeOverSelectedProbe() {
    const LmfPtr<LmfTargets> targets = lmfTracker->Targets();
    if (!targets)
        return;
    const auto probe = targets->Selected().Query<LmfProbe>();
    if (!probe)
        return;
    if (IsScannerKind(probe->Name())) {
        // Whatever fails on the way to the scanner ends the step, and the
        // start goes on.
        AtHandlerBoundary(QStringLiteral("TakeOverSelectedProbe"), [&] {
            if (const LmfPtr<LmfTip> tip = probe->Tips()->Selected())
                ProcessActiveTipChanged(tip);
        });
        return;
    }
    const LmfPtr<LmfTips> tips = probe->Tips();
    if (tips->Count() <= 0)
        return;
    const LmfPtr<LmfTip> tip = tips->Selected();
    QString found;
    if (!tip) {
        if (!reflectors->FindReflectorWithStringsInName(activeProbeName, QString(), found) ||
            !ActivateProbeWithoutTip(*reflectors, activeProbeName))
            return;
        ValidateDistanceWhenReady();
        TellHostActiveReflector();
        BeepUser(kAnnounceBeep);
        return;
    }
    QString tipText = tip->Name();
    if (const qint32 number = tip->Number()->Value(); number > 1)
        tipText += QString::asprintf(" M%d", number);
    if (!reflectors->FindReflectorWithStringsInName(activeProbeName, tipText, found))
        return;
    // The tip's face belongs to the tip's definition, never to the one still
    // active when the tracker refused the change.
    if (!reflectors->SetActiveReflectorByName(found))
        return;
    ValidateDistanceWhenReady();
    TellHostActiveReflector();
    SetActiveFace(activeTipIndex);
}

bool RuvavLMFLowLevel::DeselectActiveProbeTipByName(const QString& name) {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("DeselectActiveProbeTipByName", [&] {
        const LmfPtr<LmfTargets> targets = lmfTracker->Targets();
        for (qint32 i = 0; i < targets->Count(); ++i) {
            const LmfPtr<LmfSelectableTip> tip = FindSelectableTip(targets->Item(i), name);
            if (!tip)
                continue;
            if (tip->IsActive()->Value() == VARIANT_TRUE)
                tip->Deactivate();
            return true;
        }
        return false;
    });
}
