// The ATS-L's and ATS's targets in the reflector library. Beside reflectors
// and probes the controller lists reflectorless and diameter targets and,
// on the ATS-L, scan targets; each becomes a definition of its own type.
// A tip's definition is named "probe~tip" by the reload and is selected and
// deselected on the tracker under that same name.
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "kestrane/drivers/lmfats/lmfatswindowsmessenger.h"
#include "kestrane/drivers/lmfcommon/lmfreflectors.h"

#include <memory>
#include <optional>

using namespace lmf;

namespace {

constexpr int kPlainReflectorType = 1;
constexpr int kReflectorlessType = 10;
constexpr int kDiameterType = 11;
constexpr int kPlainScanType = 15;
constexpr int kValueScanType = 16;

Reflector TargetDefinition(const LmfPtr<LmfTarget>& target, int type) {
    Reflector definition;
    definition.name = LmfPrinted(target->Name());
    definition.reflectorType = type;
    definition.distanceOffset = 0.0;
    definition.radius = 0.0;
    definition.isSelectable = true;
    definition.is6D = false;
    definition.isTProbe = false;
    definition.isMfcr = true;
    return definition;
}

Reflector ProbeDefinition(const LmfPtr<LmfProbe>& probe, bool tProbe) {
    Reflector definition;
    definition.name = LmfPrinted(probe->Name());
    definition.radius = 0.0;
    definition.distanceOffset = 0.0;
    definition.is6D = true;
    definition.isTProbe = tProbe;
    definition.isMfcr = true;
    return definition;
}

// A T-Probe with tips lists only its tips; another probe lists itself, and
// its tips too where the family lists them beside it.
void AddProbeDefinitions(TrackerLowLevel& driver, const LmfPtr<LmfProbe>& probe,
                         bool tipsBesideProbe) {
    const QString productName = probe->ProductName();
    const bool tProbe = productName.contains(QStringLiteral("T-Probe"));
    if (probe->Tips()->Count() <= 0 || !tProbe) {
        Reflector definition = ProbeDefinition(probe, tProbe);
        definition.reflectorType =
            productName.contains(QStringLiteral("LAS")) ? kLmfLineScannerType : kLmfProbeType;
        definition.isSelectable = probe->Selectable() == VARIANT_TRUE;
        definition.targetCode = kLmfPlainTipKind;
        definition.mfcrSerialNumber = LmfLeadingNumber(probe->SerialNumber());
        AddLmfProbeDefinition(driver, definition, probe);
        if (!tipsBesideProbe)
            return;
    }
    for (qint32 j = 0; j < probe->Tips()->Count(); ++j) {
        const LmfPtr<LmfTip> tip = probe->Tips()->Item(j);
        Reflector definition = ProbeDefinition(probe, tProbe);
        definition.name = LmfTipDefinitionName(probe->Name(), tip);
        definition.radius = tip->Diameter()->Value() * 0.5;
        definition.reflectorType = kLmfProbeType;
        definition.isSelectable = tip->Selectable()->Value() == VARIANT_TRUE;
        definition.targetCode = LmfTipKind(tip);
        definition.mfcrSerialNumber = LmfLeadingNumber(tip->SerialNumber());
        AddLmfProbeDefinition(driver, definition, probe);
    }
}

void AddTargetItem(TrackerLowLevel& driver, const LmfPtr<LmfTarget>& item, bool scanTargets,
                   bool tipsBesideProbe) {
    if (item.Query<LmfSurfaceTarget>()) {
        Reflector definition = TargetDefinition(item, kReflectorlessType);
        driver.ReportReflectorAdded(definition);
    } else if (const auto sphere = item.Query<LmfSphereTarget>()) {
        Reflector definition = TargetDefinition(item, kDiameterType);
        definition.radius = sphere->Diameter()->Value() * 0.5;
        driver.ReportReflectorAdded(definition);
    } else if (scanTargets && item.Query<LmfPlainScanTarget>()) {
        Reflector definition = TargetDefinition(item, kPlainScanType);
        driver.ReportReflectorAdded(definition);
    } else if (const auto valued = scanTargets ? item.Query<LmfValueScanTarget>() : nullptr) {
        Reflector definition = TargetDefinition(item, kValueScanType);
        definition.planarOffset = valued->Parameter()->Value();
        driver.ReportReflectorAdded(definition);
    } else if (const auto probe = item.Query<LmfProbe>()) {
        AddProbeDefinitions(driver, probe, tipsBesideProbe);
    }
}

bool SelectItem(const LmfPtr<LmfTarget>& item, const Reflector& definition) {
    if (const auto surface = item.Query<LmfSurfaceTarget>()) {
        if (!LmfSameName(surface->Name(), definition.name))
            return false;
        surface->Select();
        return true;
    }
    if (const auto sphere = item.Query<LmfSphereTarget>()) {
        if (!LmfSameName(sphere->Name(), definition.name))
            return false;
        sphere->Select();
        return true;
    }
    return SelectLmfTip(item, definition.name);
}

} // namespace

LmfReflectorFamily LmfAtsDriverBase::ReflectorFamily(std::optional<QString>* firstPlainName) {
    LmfReflectorFamily family;
    family.postMatch = [this] {
        Messenger().PostMessage(LmfAtsWindowsMessenger::kMatchActiveReflector);
    };
    const bool scanTargets = m_traits.listsScanTargets;
    const bool tipsBesideProbe = m_traits.listsTipsBesideTheirProbe;
    family.addProbeItem = [this, scanTargets, tipsBesideProbe](const LmfPtr<LmfTarget>& item) {
        AddTargetItem(*this, item, scanTargets, tipsBesideProbe);
    };
    family.selectProbe = [this, family](const LmfPtr<LmfTarget>& selected) {
        const auto probe = selected.Query<LmfProbe>();
        if (!probe)
            return false;
        SelectLmfProbe(*this, probe, m_activeProbeName, m_pLmfTracker, family);
        return true;
    };
    family.selectProbeItem = SelectItem;
    family.plainReflectorType = kPlainReflectorType;
    if (firstPlainName) {
        family.plainReflectorAdded = [firstPlainName](const QString& name) {
            if (!*firstPlainName)
                *firstPlainName = name;
        };
    }
    family.unselectedTarget = [](const LmfPtr<LmfTargets>& targets) { return targets->Fallback(); };
    family.unselectedSearches = {QStringLiteral("Surf"), QStringLiteral("Sphere"),
                                 QStringLiteral("RRR")};
    return family;
}

bool LmfAtsDriverBase::ReloadMfcrReflectorsAndProbes(bool notify) {
    if (!IsIdleConnected())
        return false;
    std::optional<QString> firstPlainName;
    if (!ReloadLmfReflectors(*this, m_pLmfTracker, notify, ReflectorFamily(&firstPlainName)))
        return false;
    if (firstPlainName)
        m_activeReflectorName = *firstPlainName;
    return true;
}

bool LmfAtsDriverBase::SetActiveReflector(const Reflector& reflector) {
    if (!IsRunWithoutHardwareSet() && !IsIdleConnected())
        return false;
    return SetLmfActiveReflector(*this, m_pLmfTracker, reflector, m_activeReflectorName,
                                 ReflectorFamily(nullptr));
}

bool LmfAtsDriverBase::SetReflectorParametersViaRemoteMeasCommand(const QString& reflectorName,
                                                                  const QString& targetName) {
    return Guarded("SetReflectorParametersViaRemoteMeasCommand", [&] {
        if (!m_pLmfTracker)
            throw LmfComError(E_POINTER, QStringLiteral("LmfTracker"));
        const qsizetype tilde = reflectorName.indexOf(QLatin1Char('~'));
        const QString key = tilde > 0 ? reflectorName.left(tilde) : reflectorName;
        return TakeLmfRemoteTarget(
            *this, m_pLmfTracker->Targets()->GetMeasurementTarget(key, QStringLiteral("1")),
            m_pActiveTarget, reflectorName, targetName);
    });
}

bool LmfAtsDriverBase::DeselectActiveProbeTipByName(const QString& name) {
    return Guarded("DeselectActiveProbeTipByName", [&] {
        if (!IsIdleConnected())
            return false;
        const LmfPtr<LmfTargets> targets = m_pLmfTracker->Targets();
        for (qint32 i = 0; i < targets->Count(); ++i) {
            const LmfPtr<LmfSelectableTip> tip = FindSelectableTip(targets->Item(i), name);
            if (!tip)
                continue;
            if (IsVariantTrue(tip->IsActive()->Value()))
                tip->Deactivate();
            return true;
        }
        return false;
    });
}
