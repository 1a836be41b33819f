// The AT960/930's targets in the reflector library. Its probes carry tips
// and faces and its scanners are probes too: each tip becomes a definition
// "probe~tip" of its own, a probe with tips also one measured without a tip,
// and every definition of a probe keeps the face offsets measured for it.
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/lmf9x0/lmfwindowsmessenger.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfreflectors.h"
#include "ulvo/ulvolang.h"

#include <memory>

using namespace lmf;

namespace {

// The tip kind of a probe measured without a tip.
constexpr int kNoTipKind = 0;

bool IsTProbe(const QString& productName) {
    return productName.contains(QStringLiteral("T-Probe"));
}

bool IsScanner(const QString& productName) {
    return productName.contains(QStringLiteral("LAS")) ||
           productName.contains(QStringLiteral("AP"));
}

Reflector ProbeDefinition(const LmfPtr<LmfProbe>& probe, const QString& productName) {
    Reflector definition;
    definition.name = LmfPrinted(probe->Name());
    definition.radius = 0.0;
    definition.shankLength = 0.0;
    definition.distanceOffset = 0.0;
    definition.is6D = true;
    definition.isTProbe = IsTProbe(productName);
    definition.isMfcr = true;
    definition.mfcrSerialNumber = LmfLeadingNumber(probe->SerialNumber());
    return definition;
}

void AddProbeDefinitions(RuvavLMFLowLevel& driver, const LmfPtr<LmfProbe>& probe, bool& shankSeen) {
    const QString productName = probe->ProductName();
    const qint32 tipCount = probe->Tips()->Count();
    if (!(tipCount > 0 && IsTProbe(productName))) {
        Reflector definition = ProbeDefinition(probe, productName);
        definition.reflectorType = productName.contains(QStringLiteral("LAS")) ? kLmfLineScannerType
                                   : productName.contains(QStringLiteral("AP"))
                                       ? RuvavLMFLowLevel::kAreaScannerType
                                       : kLmfProbeType;
        definition.isSelectable = probe->Selectable() == VARIANT_TRUE;
        definition.targetCode = kLmfPlainTipKind;
        AddLmfProbeDefinition(driver, definition, probe);
    }
    for (qint32 j = 0; j < probe->Tips()->Count(); ++j) {
        const LmfPtr<LmfTip> tip = probe->Tips()->Item(j);
        Reflector definition = ProbeDefinition(probe, productName);
        definition.name = LmfTipDefinitionName(probe->Name(), tip);
        const bool hasShank = tip->HasShank()->Value() != VARIANT_FALSE;
        if (hasShank) {
            definition.name += Tr(" -Shank");
            definition.shankLength = tip->ShankDiameter()->Value() * 0.5;
            shankSeen = true;
        }
        definition.radius = tip->Diameter()->Value() * 0.5;
        definition.reflectorType = kLmfProbeType;
        definition.isSelectable = tip->Selectable()->Value() == VARIANT_TRUE;
        definition.mfcrSerialNumber = LmfLeadingNumber(tip->SerialNumber());
        definition.targetCode = LmfTipKind(tip);
        AddLmfProbeDefinition(driver, definition, probe);
    }
    if (tipCount > 0 && !IsScanner(productName)) {
        // The probe measured without a tip: never selected on the tracker.
        Reflector definition = ProbeDefinition(probe, productName);
        definition.reflectorType = kLmfProbeType;
        definition.isSelectable = false;
        definition.targetCode = kNoTipKind;
        AddLmfProbeDefinition(driver, definition, probe);
    }
}

LmfReflectorFamily Family(RuvavLMFLowLevel& driver) {
    const auto shankSeen = std::make_shared<bool>(false);
    LmfReflectorFamily family;
    family.postMatch = [&driver] {
        driver.Messenger().PostMessage(LMFWindowsMessenger::kMatchActiveReflector);
    };
    family.addProbeItem = [&driver, shankSeen](const LmfPtr<LmfTarget>& item) {
        if (const auto probe = item.Query<LmfProbe>())
            AddProbeDefinitions(driver, probe, *shankSeen);
    };
    family.selectProbe = [&driver, family](const LmfPtr<LmfTarget>& selected) {
        const auto probe = selected.Query<LmfProbe>();
        if (!probe)
            return false;
        SelectLmfProbe(driver, probe, driver.activeProbeName, driver.lmfTracker, family);
        return true;
    };
    family.reportAfterProbe = [shankSeen] { return *shankSeen; };
    family.selectProbeItem = [](const LmfPtr<LmfTarget>& item, const Reflector& definition) {
        return SelectLmfTip(item, definition.name);
    };
    return family;
}

} // namespace

bool RuvavLMFLowLevel::ReloadMfcrReflectorsAndProbes(bool notify) {
    if (scannerActive || lmfRdsSwitching)
        return false;
    return ReloadLmfReflectors(*this, lmfTracker, notify, Family(*this));
}

bool RuvavLMFLowLevel::SetActiveReflector(const Reflector& reflector) {
    // The way back from the scanner selects on the tracker it has reconnected:
    // that is where the start takes over the probe chosen meanwhile.
    const bool backOnTracker = returningToLmf && lmfTracker;
    if (scannerActive || (lmfRdsSwitching && !backOnTracker))
        return false;
    return SetLmfActiveReflector(*this, lmfTracker, reflector, activeReflectorName, Family(*this));
}

bool RuvavLMFLowLevel::SetReflectorParametersViaRemoteMeasCommand(const QString& reflectorName,
                                                                  const QString& targetName) {
    return AtDriverBoundary(QStringLiteral("SetReflectorParametersViaRemoteMeasCommand"), [&] {
        const LmfPtr<LmfTarget> target = FindLmfRemoteTarget(lmfTracker, reflectorName);
        if (!target)
            return false;
        // The tracker's target for the command; the library keeps its choice.
        activeLmfTarget = target;
        SetActiveReflectorAndTargetInUI(reflectorName, targetName);
        return true;
    });
}
