// The AT500's targets in the reflector library: the maker's definitions
// rebuilt from the tracker's target list, the tracker's selection and probe
// tips followed, and a definition made active selected on the tracker.
#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/at500/lmfwindowsmessengerbase.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfreflectors.h"
#include "ulvo/ulvolang.h"

using namespace lmf;

namespace {

// Reflector definitions in the library and the target selected on the tracker are kept in step
// from both sides. Family() packs the AT500's handling of probes into callbacks, and the reload,
// announce, default and activate methods pass them to the lmf functions. In the other direction,
// OnTargetSelectedChanged stores the measurement target and activates the matching definition, and
// ProcessActiveTipChanged narrows that to the definition for the tip. The two handlers share the
// active probe name, so the tip lookup depends on a probe having been selected first. Matches are
// announced by a posted kMatchActiveReflector message.
constexpr int kAnnounceBeep = 0x40;
constexpr int kPlainReflector = 0;

// The AT500 lists each probe as one definition of its name and selects it
// as a whole.
LmfReflectorFamily Family(RuvavLMFAT500LowLevel& driver) {
    LmfReflectorFamily family;
    family.postMatch = [&driver] {
        driver.Messenger().PostMessage(LMFWindowsMessengerBase::kMatchActiveReflector);
    };
    family.addProbeItem = [&driver](const LmfPtr<LmfTarget>& item) {
        const auto probe = item.Query<LmfProbe>();
        // An item that does not answer as a probe adds nothing, so this callback can be given any
        // target in the list.
        if (!probe)
            return;
        Reflector definition;
        definition.name = QString::asprintf("%s", qUtf8Printable(probe->Name()));
        definition.radius = probe->Geometry()->Radius()->Value();
        definition.distanceOffset = 0.0;
        definition.reflectorType = kPlainReflector;
        // OnTargetSelectedChanged later tests this flag on the active definition to tell a return
        // from a probe from a change between two plain reflectors.
        definition.is6D = true;
        definition.isTProbe = true;
        // VARIANT_TRUE is -1, so the comparison must be with that constant. Comparing with C++
        // true, which becomes 1, would give false for a selectable probe.
        definition.isSelectable = probe->Selectable() == VARIANT_TRUE;
        definition.mfcrSerialNumber = LmfLeadingNumber(probe->SerialNumber());
        definition.isMfcr = true;
        definition.mfcrId = 2;
        driver.ReportReflectorAdded(definition);
    };
    // family is captured by value because the local goes away when Family() returns. The copy is
    // taken at this statement, so it holds postMatch and addProbeItem but not the two callbacks
    // assigned from here on; postMatch has to be set earlier for it to be included.
    family.selectProbe = [&driver, family](const LmfPtr<LmfTarget>& selected) {
        const auto probe = selected.Query<LmfProbe>();
        if (!probe)
            return false;
        driver.m_strActiveProbeName = QString::asprintf("%s", qUtf8Printable(probe->Name()));
        ActivateLmfProbeDefinitions(driver, driver.m_strActiveProbeName, family);
        return true;
    };
    family.selectProbeItem = [](const LmfPtr<LmfTarget>& item, const Reflector& definition) {
        const auto probe = item.Query<LmfProbe>();
        // False means that this item is not the one wanted, either because it is no probe or
        // because its name differs. Select() is reached on a name match alone, so other probes are
        // left as they are.
        if (!probe || !LmfSameName(probe->Name(), definition.name))
            return false;
        probe->Select();
        return true;
    };
    return family;
}

} // namespace

void RuvavLMFAT500LowLevel::AnnounceActiveReflector() {
    AnnounceLmfActiveReflector(*this, Family(*this));
}

void RuvavLMFAT500LowLevel::SelectDefaultReflector(bool beamCheck) {
    // Without beamCheck an empty std::function is passed. Calling an empty one throws
    // std::bad_function_call, so the receiver has to test it first.
    SelectLmfDefaultReflector(*this, Family(*this),
                              beamCheck ? std::function<void()>([this] { CheckBeamOnTarget(); })
                                        : std::function<void()>());
}

void RuvavLMFAT500LowLevel::CheckBeamOnTarget() {
    CheckLmfBeamOnTarget(*this, m_pTracker);
}

bool RuvavLMFAT500LowLevel::ReloadMfcrReflectorsAndProbes(bool notify) {
    return ReloadLmfReflectors(*this, m_pTracker, notify, Family(*this));
}

bool RuvavLMFAT500LowLevel::SetActiveReflector(const Reflector& reflector) {
    // m_strActiveTargetName goes along because it names the reflector that OnTargetSelectedChanged
    // looks up when the tracker comes back from a probe.
    return SetLmfActiveReflector(*this, m_pTracker, reflector, m_strActiveTargetName,
                                 Family(*this));
}

bool RuvavLMFAT500LowLevel::SetReflectorParametersViaRemoteMeasCommand(const QString& reflectorName,
                                                                       const QString& targetName) {
    return AtDriverBoundary(QStringLiteral("SetReflectorParametersViaRemoteMeasCommand"), [&] {
        return TakeLmfRemoteTarget(*this, FindLmfRemoteTarget(m_pTracker, reflectorName),
                                   m_pActiveTarget, reflectorName, targetName);
    });
}

void RuvavLMFAT500LowLevel::OnTargetSelectedChanged(LmfPtr<LmfTargets>, LmfPtr<LmfTarget> target) {
    AtHandlerBoundary(QStringLiteral("OnTargetSelectedChanged"), [&] {
        const auto reflector = target.Query<LmfReflector>();
        const auto probe = target.Query<LmfProbe>();
        // A target may answer both queries. The probe then wins, and the reflector branch is taken
        // only when the probe query came back empty.
        if (reflector && !probe) {
            m_pActiveTarget = reflector->MeasurementTarget();
            // The active definition still describes the previous selection here. If it is not 6D,
            // no probe is being left, so a beam check and a beep are enough and the probe clean-up
            // below is skipped.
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
                // The remembered name is no longer in the library, so the default is chosen
                // instead. Passing true keeps the beam check that the other branch makes directly.
                SelectDefaultReflector(true);
            }
            // The clean-up follows either outcome, so neither the probe's model nor its tip index
            // outlasts the return to a reflector.
            Remove6DTargetModel();
            m_nActiveTipIndex = -1;
        } else if (probe) {
            m_pActiveTarget = probe->MeasurementTarget();
            // The target and the probe name are stored before the library is searched. They stay
            // set even if no definition is found, and the active definition then remains the old
            // one.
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
    const LmfGuard guard = LmfActiveTipGuard();
    AtHandlerBoundary(QStringLiteral("ProcessActiveTipChanged"), [&] {
        RunGuarded(*this, m_pTracker, guard, [&] {
            // A null tip has to be caught before the query below. It is reported under the name of
            // the active probe, and the active definition is not changed.
            if (!tip) {
                ReportLmfMissingTip(*this, m_strActiveProbeName);
                return;
            }
            const LmfPtr<LmfTip> lmfTip = tip.Query<LmfTip>();
            QString tipName = QString::asprintf("%s", qUtf8Printable(lmfTip->Name()));
            const qint32 number = lmfTip->Number()->Value();
            // The number is added from 2 upwards: a tip called A with number 3 is looked up as "A
            // M3", while number 1 stays "A". Library names must follow this pattern to be found.
            if (number > 1)
                tipName += QString::asprintf(" M%d", number);
            QString found;
            // With no definition for this probe and tip, the handler ends without a message or a
            // beep, and the previous definition stays active.
            if (!reflectors->FindReflectorWithStringsInName(m_strActiveProbeName, tipName, found))
                return;
            reflectors->SetActiveReflectorByName(found);
            CheckBeamOnTarget();
            m_pMessenger->PostMessage(LMFWindowsMessengerBase::kMatchActiveReflector);
            // This search has to come after the activation above, or the tip index would be
            // written to the definition that was active before. It stops at the first active
            // entry, and if there is none, nothing is written.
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
