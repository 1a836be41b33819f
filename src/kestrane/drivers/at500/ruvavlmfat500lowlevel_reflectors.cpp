// The AT500's targets in the reflector library: the maker's definitions
// rebuilt from the tracker's target list, the tracker's selection and probe
// tips followed, and a definition made active selected on the tracker.
#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/at500/lmfwindowsmessengerbase.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"

#include <algorithm>
#include <memory>

using namespace lmf;

namespace {

constexpr int kAnnounceBeep = 0x40;
constexpr int kCateye = 2;
constexpr int kWithAdmOffset = 3;
constexpr int kPlainReflector = 0;
constexpr int kPlaceholderType = 9;
constexpr double kPlaceholderAdmOffset = 0.012125;

bool SameName(const QString& a, const QString& b) {
    return StringHelper::NameCompare(a, b) != 0;
}

// Leading blanks, a sign and the digits that follow; 0 when there are none.
std::int32_t LeadingNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() &&
        (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+')))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit())
        ++end;
    return trimmed.left(end).toInt();
}

} // namespace

void RuvavLMFAT500LowLevel::AnnounceActiveReflector() {
    m_pMessenger->PostMessage(LMFWindowsMessengerBase::kMatchActiveReflector);
    BeepUser(kAnnounceBeep);
}

void RuvavLMFAT500LowLevel::SelectDefaultReflector(bool beamCheck) {
    QString found;
    if (!reflectors->FindReflectorWithStringsInName(reflectorSizeToken, QStringLiteral("RRR"),
                                                    found))
        return;
    reflectors->SetActiveReflectorByName(found);
    m_pMessenger->PostMessage(LMFWindowsMessengerBase::kMatchActiveReflector);
    if (beamCheck)
        CheckBeamOnTarget();
    BeepUser(kAnnounceBeep);
}

void RuvavLMFAT500LowLevel::CheckBeamOnTarget() {
    if (m_Status.validDistance || m_pTracker->Measurement()->Status()->Value() != 0)
        return;
    m_Status.validDistance = true;
    OnBeamValidIFMDistance();
}

bool RuvavLMFAT500LowLevel::ReloadMfcrReflectorsAndProbes(bool notify) {
    if (!m_pTracker)
        return false;
    // A reload that cannot finish leaves the library as it found it.
    const std::unique_ptr<ReflectorWrapper> before(reflectors->MakeNewCopy());
    const bool reloaded = AtDriverBoundary(QStringLiteral("ReloadMfcrReflectorsAndProbes"),
                                           [&] { return ReloadFromTargetList(notify); });
    if (!reloaded)
        *reflectors = *before;
    return reloaded;
}

bool RuvavLMFAT500LowLevel::ReloadFromTargetList(bool notify) {
    QStringList oldNames;
    reflectors->GetMfcrDefNames(oldNames);
    reflectors->ClearMfcrDefsThatDontHavePerFaceOffsets();
    if (!m_pTracker->Targets())
        return false;
    for (qint32 i = 0; i < m_pTracker->Targets()->Count(); ++i) {
        const LmfPtr<LmfTarget> item = m_pTracker->Targets()->Item(i);
        Reflector definition;
        if (const auto reflector = item.Query<LmfReflector>()) {
            definition.name = QString::asprintf("%s", qUtf8Printable(reflector->Name()));
            definition.radius = reflector->Radius()->Value();
            definition.distanceOffset = reflector->AdmOffset()->Value();
            definition.reflectorType = reflector->ProductName().contains(QStringLiteral("Cateye"))
                                           ? kCateye
                                       : definition.distanceOffset > 0.0 ? kWithAdmOffset
                                                                         : kPlainReflector;
            definition.is6D = false;
            definition.isTProbe = false;
            definition.isSelectable = reflector->Selectable() == VARIANT_TRUE;
        } else if (const auto probe = item.Query<LmfProbe>()) {
            definition.name = QString::asprintf("%s", qUtf8Printable(probe->Name()));
            definition.radius = probe->Geometry()->Radius()->Value();
            definition.distanceOffset = 0.0;
            definition.reflectorType = kPlainReflector;
            definition.is6D = true;
            definition.isTProbe = true;
            definition.isSelectable = probe->Selectable() == VARIANT_TRUE;
            definition.mfcrSerialNumber = LeadingNumber(probe->SerialNumber());
        } else {
            continue;
        }
        definition.isMfcr = true;
        definition.mfcrId = 2;
        ReportReflectorAdded(definition);
    }
    QStringList newNames;
    reflectors->GetMfcrDefNames(newNames);
    QStringList removed;
    for (const QString& name : std::as_const(oldNames)) {
        if (std::none_of(newNames.begin(), newNames.end(),
                         [&](const QString& now) { return SameName(name, now); }))
            removed.append(name);
    }

    bool report = notify;
    const LmfPtr<LmfTarget> selected = m_pTracker->Targets()->Selected();
    if (!selected) {
        const LmfPtr<LmfTarget> preSelected = m_pTracker->Targets()->PreSelected();
        if (preSelected && reflectors->SetActiveReflectorByName(preSelected->Name()))
            AnnounceActiveReflector();
        else
            SelectDefaultReflector(false);
    } else if (const auto probe = selected.Query<LmfProbe>()) {
        m_strActiveProbeName = QString::asprintf("%s", qUtf8Printable(probe->Name()));
        if (reflectors->SameNameInArray(m_strActiveProbeName, -1)) {
            for (int i = 0; i < reflectors->GetCount(); ++i)
                reflectors->GetAt(i)->isActive =
                    SameName(reflectors->GetAt(i)->name, m_strActiveProbeName);
            AnnounceActiveReflector();
        } else {
            SelectDefaultReflector(false);
        }
        // On a probe the host hears only of definitions that vanished.
        report = report && !removed.isEmpty();
    } else if (const auto reflector = selected.Query<LmfReflector>()) {
        if (reflectors->SetActiveReflectorByName(reflector->Name()))
            AnnounceActiveReflector();
        else
            SelectDefaultReflector(false);
    }

    QString found;
    if (!reflectors->FindReflectorWithStringsInName(QStringLiteral("Active"),
                                                    QStringLiteral("Reflector"), found)) {
        Reflector placeholder;
        placeholder.name = QStringLiteral("Active Reflector");
        placeholder.radius = 0.0;
        placeholder.distanceOffset = kPlaceholderAdmOffset;
        placeholder.reflectorType = kPlaceholderType;
        placeholder.is6D = false;
        placeholder.isTProbe = false;
        placeholder.isSelectable = true;
        placeholder.isMfcr = false;
        placeholder.mfcrId = -1;
        ReportReflectorAdded(placeholder);
    }
    reflectors->Debug();
    if (report)
        OnMfcrRetrosReloaded(removed);
    return true;
}

bool RuvavLMFAT500LowLevel::SetActiveReflector(const Reflector& reflector) {
    if (IsRunWithoutHardwareSet()) {
        if (!reflector.is6D)
            m_strActiveTargetName = reflector.name;
        return true;
    }
    if (!m_pTracker || !reflector.isSelectable)
        return false;
    return AtDriverBoundary(QStringLiteral("SetActiveReflector"), [&] {
        for (qint32 i = 0; i < m_pTracker->Targets()->Count(); ++i) {
            const LmfPtr<LmfTarget> item = m_pTracker->Targets()->Item(i);
            if (const auto target = item.Query<LmfReflector>();
                target && SameName(target->Name(), reflector.name)) {
                target->Select();
                m_strActiveTargetName = reflector.name;
                return true;
            }
            if (const auto probe = item.Query<LmfProbe>();
                probe && SameName(probe->Name(), reflector.name)) {
                probe->Select();
                return true;
            }
        }
        // User definitions have no target on the tracker and stay usable.
        return true;
    });
}

bool RuvavLMFAT500LowLevel::SetReflectorParametersViaRemoteMeasCommand(const QString& reflectorName,
                                                                       const QString& targetName) {
    return AtDriverBoundary(QStringLiteral("SetReflectorParametersViaRemoteMeasCommand"), [&] {
        const qsizetype tilde = reflectorName.indexOf(QLatin1Char('~'));
        const QString base = tilde > 0 ? reflectorName.left(tilde) : reflectorName;
        const LmfPtr<LmfTarget> target = m_pTracker->Targets()->FindByName(base);
        if (!target)
            return false;
        m_pActiveTarget = target;
        reflectors->SetActiveReflectorByName(reflectorName);
        SetActiveReflectorAndTargetInUI(reflectorName, targetName);
        return true;
    });
}

void RuvavLMFAT500LowLevel::OnTargetSelectedChanged(LmfPtr<LmfTargets>, LmfPtr<LmfTarget> target) {
    AtHandlerBoundary(QStringLiteral("OnTargetSelectedChanged"), [&] {
        const auto reflector = target.Query<LmfReflector>();
        const auto probe = target.Query<LmfProbe>();
        if (reflector && !probe) {
            m_pActiveTarget = reflector->MeasurementTarget();
            if (!reflectors->GetActiveReflector().is6D) {
                CheckBeamOnTarget();
                BeepUser(kAnnounceBeep);
                return;
            }
            // Back from a probe to the reflector selected before it.
            if (reflectors->SetActiveReflectorByName(m_strActiveTargetName)) {
                m_pMessenger->PostMessage(LMFWindowsMessengerBase::kMatchActiveReflector);
                CheckBeamOnTarget();
                BeepUser(kAnnounceBeep);
            } else {
                SelectDefaultReflector(true);
            }
            Remove6DTargetModel();
            m_nActiveTipIndex = -1;
        } else if (probe) {
            m_pActiveTarget = probe->MeasurementTarget();
            m_strActiveProbeName = probe->Name();
            QString found;
            if (reflectors->FindReflectorWithStringsInName(m_strActiveProbeName, QString(),
                                                           found)) {
                reflectors->SetActiveReflectorByName(found);
                m_pMessenger->PostMessage(LMFWindowsMessengerBase::kMatchActiveReflector);
            } else {
                MessageBox(QString::asprintf(qUtf8Printable(Tr("No target defined called %s!")),
                                             qUtf8Printable(m_strActiveProbeName)),
                           Tr("Probe Error"), MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
            }
        }
    });
}

void RuvavLMFAT500LowLevel::ProcessActiveTipChanged(LmfPtr<LmfUnknown> tip) {
    LmfGuard guard;
    guard.exception = LmfGuard::OnException::Full;
    guard.nullExceptionGoesOn = true;
    guard.comError = LmfGuard::OnComError::Report;
    guard.other = LmfGuard::OnOther::General;
    guard.texts = {"Exception when trying to ProcessActiveTipChanged",
                   "ProcessActiveTipChanged Failed", "ProcessActiveTipChanged Exception",
                   "ProcessActiveTipChanged Failed, General Exeption"};
    AtHandlerBoundary(QStringLiteral("ProcessActiveTipChanged"), [&] {
        RunGuarded(*this, m_pTracker, guard, [&] {
            if (!tip) {
                const QString prompt = Tr("Probe Error");
                const QString message =
                    QString::asprintf(qUtf8Printable(Tr("No tip attached to probe %s!")),
                                      qUtf8Printable(m_strActiveProbeName));
                SetPromptText(prompt);
                SetStatusText(message);
                UpdateVXIRCStatusErrorMsg(message, true);
                OnReportDataAvailable({prompt, message});
                return;
            }
            const LmfPtr<LmfTip> lmfTip = tip.Query<LmfTip>();
            QString tipName = QString::asprintf("%s", qUtf8Printable(lmfTip->Name()));
            const qint32 number = lmfTip->Number()->Value();
            if (number > 1)
                tipName += QString::asprintf(" M%d", number);
            QString found;
            if (!reflectors->FindReflectorWithStringsInName(m_strActiveProbeName, tipName, found))
                return;
            reflectors->SetActiveReflectorByName(found);
            CheckBeamOnTarget();
            m_pMessenger->PostMessage(LMFWindowsMessengerBase::kMatchActiveReflector);
            for (int i = 0; i < reflectors->GetCount(); ++i) {
                if (reflectors->GetAt(i)->isActive) {
                    reflectors->GetAt(i)->currentFaceId = m_nActiveTipIndex;
                    break;
                }
            }
            BeepUser(kAnnounceBeep);
        });
    });
}
