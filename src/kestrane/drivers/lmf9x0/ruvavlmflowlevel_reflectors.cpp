// The AT960/930's targets in the reflector library. Its probes carry tips
// and faces and its scanners are probes too: each tip becomes a definition
// "probe~tip" of its own, a probe with tips also one measured without a tip,
// and every definition of a probe keeps the face offsets measured for it.
#include "kestrane/base/faceoffset.h"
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

// Reflector types of the scanners.
constexpr int kLineScannerType = 7;
constexpr int kAreaScannerType = 13;
constexpr int kPlainType = 0;
// Tip kinds, by the interfaces the tip answers.
constexpr int kSelectableTipKind = 999;
constexpr int kTipKind3 = 3;
constexpr int kTipKind2 = 2;
constexpr int kPlainTipKind = 1;
constexpr int kNoTipKind = 0;

bool IsTProbe(const QString& productName) {
    return productName.contains(QStringLiteral("T-Probe"));
}

bool IsScanner(const QString& productName) {
    return productName.contains(QStringLiteral("LAS")) ||
           productName.contains(QStringLiteral("AP"));
}

QString Printed(const QString& text) {
    return QString::asprintf("%s", qUtf8Printable(text));
}

// A tip's part of its definition's name: " M" and the number after the
// first tip.
QString TipName(const LmfPtr<LmfTip>& tip) {
    QString name = Printed(tip->Name());
    const qint32 number = tip->Number()->Value();
    if (number > 1)
        name += QString::asprintf(" M%d", number);
    return name;
}

int TipKind(const LmfPtr<LmfTip>& tip) {
    if (tip.Query<LmfSelectableTip>())
        return kSelectableTipKind;
    if (tip.Query<LmfTipType3>())
        return kTipKind3;
    if (tip.Query<LmfTipType2>())
        return kTipKind2;
    return kPlainTipKind;
}

// The probe's faces on the definition, with the offsets the library holds
// for its name; false when the probe has no faces.
bool TakeFaces(Reflector& definition, const LmfPtr<LmfProbe>& probe,
               const ReflectorWrapper& library) {
    if (probe->Faces()->Count() < 1)
        return false;
    for (qint32 k = 0; k < probe->Faces()->Count(); ++k) {
        FaceOffset offset;
        offset.id = probe->Faces()->Item(k)->Id()->Value();
        definition.faceOffsets->AddOffset(offset);
    }
    if (const LmfPtr<LmfProbeFace> selected = probe->Faces()->Selected())
        definition.currentFaceId = selected->Id()->Value();
    Reflector stored;
    if (library.GetReflector(definition.name, stored))
        *definition.faceOffsets = *stored.faceOffsets;
    definition.faceOffsets->Debug();
    return true;
}

// A definition with faces takes the place of the one stored under its name.
void AddDefinition(RuvavLMFLowLevel& driver, Reflector& definition, const LmfPtr<LmfProbe>& probe) {
    if (TakeFaces(definition, probe, *driver.reflectors))
        driver.reflectors->RemoveReflector(definition.name);
    driver.ReportReflectorAdded(definition);
}

Reflector ProbeDefinition(const LmfPtr<LmfProbe>& probe, const QString& productName) {
    Reflector definition;
    definition.name = Printed(probe->Name());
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
        definition.reflectorType = productName.contains(QStringLiteral("LAS"))  ? kLineScannerType
                                   : productName.contains(QStringLiteral("AP")) ? kAreaScannerType
                                                                                : kPlainType;
        definition.isSelectable = probe->Selectable() == VARIANT_TRUE;
        definition.targetCode = kPlainTipKind;
        AddDefinition(driver, definition, probe);
    }
    for (qint32 j = 0; j < probe->Tips()->Count(); ++j) {
        const LmfPtr<LmfTip> tip = probe->Tips()->Item(j);
        Reflector definition = ProbeDefinition(probe, productName);
        definition.name += QLatin1Char('~') + TipName(tip);
        const bool hasShank = tip->HasShank()->Value() != VARIANT_FALSE;
        if (hasShank) {
            definition.name += Tr(" -Shank");
            definition.shankLength = tip->ShankDiameter()->Value() * 0.5;
            shankSeen = true;
        }
        definition.radius = tip->Diameter()->Value() * 0.5;
        definition.reflectorType = kPlainType;
        definition.isSelectable = tip->Selectable()->Value() == VARIANT_TRUE;
        definition.mfcrSerialNumber = LmfLeadingNumber(tip->SerialNumber());
        definition.targetCode = TipKind(tip);
        AddDefinition(driver, definition, probe);
    }
    if (tipCount > 0 && !IsScanner(productName)) {
        // The probe measured without a tip: never selected on the tracker.
        Reflector definition = ProbeDefinition(probe, productName);
        definition.reflectorType = kPlainType;
        definition.isSelectable = false;
        definition.targetCode = kNoTipKind;
        AddDefinition(driver, definition, probe);
    }
}

void SelectProbe(RuvavLMFLowLevel& driver, const LmfPtr<LmfProbe>& probe,
                 const LmfReflectorFamily& family) {
    driver.activeProbeName = Printed(probe->Name());
    const LmfPtr<LmfTips> tips = probe->Tips();
    if (tips->Count() <= 0) {
        ActivateLmfProbeDefinitions(driver, driver.activeProbeName, family);
        return;
    }
    const LmfPtr<LmfTip> tip = tips->Selected();
    if (!tip) {
        if (!driver.activeProbeName.contains(QStringLiteral("T-Probe")))
            ActivateLmfProbeDefinitions(driver, driver.activeProbeName, family);
        ReportLmfMissingTip(driver, driver.activeProbeName);
        return;
    }
    ReflectorWrapper& library = *driver.reflectors;
    QString found;
    if (!library.FindReflectorWithStringsInName(driver.activeProbeName, TipName(tip), found))
        return;
    for (int i = 0; i < library.GetCount(); ++i)
        library.GetAt(i)->isActive = LmfSameName(library.GetAt(i)->name, found);
    CheckLmfBeamOnTarget(driver, driver.lmfTracker);
    AnnounceLmfActiveReflector(driver, family);
}

// A tip's definition is selected through its probe's tip of the name
// "probe-tip"; a probe as a whole never is.
bool SelectTip(const LmfPtr<LmfTarget>& item, const Reflector& definition) {
    const auto probe = item.Query<LmfProbe>();
    if (!probe)
        return false;
    for (qint32 j = 0; j < probe->Tips()->Count(); ++j) {
        const auto tip = probe->Tips()->Item(j).Query<LmfSelectableTip>();
        if (!tip)
            continue;
        const QString name =
            QString::asprintf("%s-%s", qUtf8Printable(probe->Name()), qUtf8Printable(tip->Name()));
        if (!LmfSameName(name, definition.name))
            continue;
        tip->Select();
        return true;
    }
    return false;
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
        SelectProbe(driver, probe, family);
        return true;
    };
    family.reportAfterProbe = [shankSeen] { return *shankSeen; };
    family.selectProbeItem = SelectTip;
    return family;
}

} // namespace

bool RuvavLMFLowLevel::ReloadMfcrReflectorsAndProbes(bool notify) {
    if (scannerActive || lmfRdsSwitching)
        return false;
    return ReloadLmfReflectors(*this, lmfTracker, notify, Family(*this));
}

bool RuvavLMFLowLevel::SetActiveReflector(const Reflector& reflector) {
    if (scannerActive || lmfRdsSwitching)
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
