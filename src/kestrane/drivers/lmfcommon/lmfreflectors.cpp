#include "kestrane/drivers/lmfcommon/lmfreflectors.h"

#include "kestrane/base/faceoffset.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/trackerlowlevel.h"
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
constexpr int kPlaceholderType = 9;
constexpr double kPlaceholderAdmOffset = 0.012125;

constexpr int kSelectableTipKind = 999;
constexpr int kTipKind3 = 3;
constexpr int kTipKind2 = 2;

void AddReflectorEntry(TrackerLowLevel& driver, const LmfPtr<LmfReflector>& reflector,
                       const LmfReflectorFamily& family) {
    Reflector definition;
    definition.name = QString::asprintf("%s", qUtf8Printable(reflector->Name()));
    definition.radius = reflector->Radius()->Value();
    definition.distanceOffset = reflector->AdmOffset()->Value();
    definition.reflectorType = reflector->ProductName().contains(QStringLiteral("Cateye")) ? kCateye
                               : definition.distanceOffset > 0.0 ? kWithAdmOffset
                                                                 : family.plainReflectorType;
    definition.is6D = false;
    definition.isTProbe = false;
    definition.isSelectable = reflector->Selectable() == VARIANT_TRUE;
    definition.isMfcr = true;
    definition.mfcrId = 2;
    if (definition.reflectorType == family.plainReflectorType && family.plainReflectorAdded)
        family.plainReflectorAdded(definition.name);
    driver.ReportReflectorAdded(definition);
}

void AddPlaceholderWhenMissing(TrackerLowLevel& driver) {
    QString found;
    if (driver.reflectors->FindReflectorWithStringsInName(QStringLiteral("Active"),
                                                          QStringLiteral("Reflector"), found))
        return;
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
    driver.ReportReflectorAdded(placeholder);
}

bool ReloadFromTargetList(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker, bool notify,
                          const LmfReflectorFamily& family) {
    ReflectorWrapper& library = *driver.reflectors;
    QStringList oldNames;
    library.GetMfcrDefNames(oldNames);
    library.ClearMfcrDefsThatDontHavePerFaceOffsets();
    if (!tracker->Targets())
        return false;
    for (qint32 i = 0; i < tracker->Targets()->Count(); ++i) {
        const LmfPtr<LmfTarget> item = tracker->Targets()->Item(i);
        if (const auto reflector = item.Query<LmfReflector>())
            AddReflectorEntry(driver, reflector, family);
        else
            family.addProbeItem(item);
    }
    QStringList newNames;
    library.GetMfcrDefNames(newNames);
    QStringList removed;
    for (const QString& name : std::as_const(oldNames)) {
        if (std::none_of(newNames.begin(), newNames.end(),
                         [&](const QString& now) { return LmfSameName(name, now); }))
            removed.append(name);
    }

    bool report = notify;
    const LmfPtr<LmfTarget> selected = tracker->Targets()->Selected();
    if (!selected) {
        const LmfPtr<LmfTarget> standIn = family.unselectedTarget
                                              ? family.unselectedTarget(tracker->Targets())
                                              : tracker->Targets()->PreSelected();
        if (standIn && library.SetActiveReflectorByName(standIn->Name())) {
            AnnounceLmfActiveReflector(driver, family);
        } else {
            for (const QString& token : family.unselectedSearches)
                if (SearchLmfDefaultReflector(driver, family, token))
                    break;
        }
    } else if (family.selectProbe(selected)) {
        // On a probe the host hears only of definitions that vanished.
        const bool anyway = family.reportAfterProbe && family.reportAfterProbe();
        report = report && (!removed.isEmpty() || anyway);
    } else if (const auto reflector = selected.Query<LmfReflector>()) {
        if (library.SetActiveReflectorByName(reflector->Name()))
            AnnounceLmfActiveReflector(driver, family);
        else
            SelectLmfDefaultReflector(driver, family);
    }
    AddPlaceholderWhenMissing(driver);
    library.Debug();
    if (report)
        driver.OnMfcrRetrosReloaded(removed);
    return true;
}

} // namespace

QString LmfPrinted(const QString& text) {
    return QString::asprintf("%s", qUtf8Printable(text));
}

bool LmfSameName(const QString& a, const QString& b) {
    return StringHelper::NameCompare(a, b) != 0;
}

std::int32_t LmfLeadingNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() &&
        (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+')))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit())
        ++end;
    return trimmed.left(end).toInt();
}

void AnnounceLmfActiveReflector(TrackerLowLevel& driver, const LmfReflectorFamily& family) {
    family.postMatch();
    driver.BeepUser(kAnnounceBeep);
}

bool SearchLmfDefaultReflector(TrackerLowLevel& driver, const LmfReflectorFamily& family,
                               const QString& token, const std::function<void()>& beamCheck) {
    QString found;
    if (!driver.reflectors->FindReflectorWithStringsInName(driver.reflectorSizeToken, token, found))
        return false;
    driver.reflectors->SetActiveReflectorByName(found);
    family.postMatch();
    if (beamCheck)
        beamCheck();
    driver.BeepUser(kAnnounceBeep);
    return true;
}

void SelectLmfDefaultReflector(TrackerLowLevel& driver, const LmfReflectorFamily& family,
                               const std::function<void()>& beamCheck) {
    SearchLmfDefaultReflector(driver, family, QStringLiteral("RRR"), beamCheck);
}

QString LmfTipName(const LmfPtr<LmfTip>& tip) {
    QString name;
    ReadLmfTipName(tip, name);
    return name;
}

void ReadLmfTipName(const LmfPtr<LmfTip>& tip, QString& name) {
    name = LmfPrinted(tip->Name());
    const qint32 number = tip->Number()->Value();
    if (number > 1)
        name += QString::asprintf(" M%d", number);
}

QString LmfTipDefinitionName(const QString& probeName, const LmfPtr<LmfTip>& tip) {
    return LmfPrinted(probeName) + QLatin1Char('~') + LmfTipName(tip);
}

int LmfTipKind(const LmfPtr<LmfTip>& tip) {
    if (tip.Query<LmfSelectableTip>())
        return kSelectableTipKind;
    if (tip.Query<LmfTipType3>())
        return kTipKind3;
    if (tip.Query<LmfTipType2>())
        return kTipKind2;
    return kLmfPlainTipKind;
}

void AddLmfProbeDefinition(TrackerLowLevel& driver, Reflector& definition,
                           const LmfPtr<LmfProbe>& probe) {
    ReflectorWrapper& library = *driver.reflectors;
    const LmfPtr<LmfProbeFaces> faces = probe->Faces();
    if (faces->Count() >= 1) {
        for (qint32 k = 0; k < faces->Count(); ++k) {
            FaceOffset offset;
            offset.id = faces->Item(k)->Id()->Value();
            definition.faceOffsets->AddOffset(offset);
        }
        if (const LmfPtr<LmfProbeFace> selected = faces->Selected())
            definition.currentFaceId = selected->Id()->Value();
        Reflector stored;
        if (library.GetReflector(definition.name, stored))
            *definition.faceOffsets = *stored.faceOffsets;
        definition.faceOffsets->Debug();
        library.RemoveReflector(definition.name);
    }
    driver.ReportReflectorAdded(definition);
}

void SelectLmfProbe(TrackerLowLevel& driver, const LmfPtr<LmfProbe>& probe,
                    QString& activeProbeName, const LmfPtr<LmfTracker>& tracker,
                    const LmfReflectorFamily& family) {
    activeProbeName = LmfPrinted(probe->Name());
    const LmfPtr<LmfTips> tips = probe->Tips();
    if (tips->Count() <= 0) {
        ActivateLmfProbeDefinitions(driver, activeProbeName, family);
        return;
    }
    const LmfPtr<LmfTip> tip = tips->Selected();
    if (!tip) {
        if (!activeProbeName.contains(QStringLiteral("T-Probe")))
            ActivateLmfProbeDefinitions(driver, activeProbeName, family);
        ReportLmfMissingTip(driver, activeProbeName);
        return;
    }
    ReflectorWrapper& library = *driver.reflectors;
    QString found;
    if (!library.FindReflectorWithStringsInName(activeProbeName, LmfTipName(tip), found))
        return;
    for (int i = 0; i < library.GetCount(); ++i)
        library.GetAt(i)->isActive = LmfSameName(library.GetAt(i)->name, found);
    CheckLmfBeamOnTarget(driver, tracker);
    AnnounceLmfActiveReflector(driver, family);
}

void ActivateLmfProbeDefinitions(TrackerLowLevel& driver, const QString& probeName,
                                 const LmfReflectorFamily& family) {
    ReflectorWrapper& library = *driver.reflectors;
    if (!library.SameNameInArray(probeName, -1)) {
        SelectLmfDefaultReflector(driver, family);
        return;
    }
    for (int i = 0; i < library.GetCount(); ++i)
        library.GetAt(i)->isActive = LmfSameName(library.GetAt(i)->name, probeName);
    AnnounceLmfActiveReflector(driver, family);
}

void CheckLmfBeamOnTarget(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker) {
    TkrStatus& status = driver.GetTkrStatus();
    if (status.validDistance || tracker->Measurement()->Status()->Value() != 0)
        return;
    status.validDistance = true;
    driver.OnBeamValidIFMDistance();
}

LmfGuard LmfActiveTipGuard() {
    LmfGuard guard;
    guard.exception = LmfGuard::OnException::Full;
    guard.nullExceptionGoesOn = true;
    guard.comError = LmfGuard::OnComError::Report;
    guard.other = LmfGuard::OnOther::General;
    guard.texts = {"Exception when trying to ProcessActiveTipChanged",
                   "ProcessActiveTipChanged Failed", "ProcessActiveTipChanged Exception",
                   "ProcessActiveTipChanged Failed, General Exeption"};
    return guard;
}

void ReportLmfMissingTip(TrackerLowLevel& driver, const QString& probeName) {
    const QString prompt = Tr("Probe Error");
    const QString message = QString::asprintf(qUtf8Printable(Tr("No tip attached to probe %s!")),
                                              qUtf8Printable(probeName));
    driver.SetPromptText(prompt);
    driver.SetStatusText(message);
    driver.UpdateVXIRCStatusErrorMsg(message, true);
    driver.OnReportDataAvailable({prompt, message});
}

bool ReloadLmfReflectors(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker, bool notify,
                         const LmfReflectorFamily& family) {
    if (!tracker)
        return false;
    const std::unique_ptr<ReflectorWrapper> before(driver.reflectors->MakeNewCopy());
    const bool reloaded = AtDriverBoundary(QStringLiteral("ReloadMfcrReflectorsAndProbes"), [&] {
        return ReloadFromTargetList(driver, tracker, notify, family);
    });
    if (!reloaded)
        *driver.reflectors = *before;
    return reloaded;
}

bool SetLmfActiveReflector(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                           const Reflector& definition, QString& activeName,
                           const LmfReflectorFamily& family) {
    if (driver.IsRunWithoutHardwareSet()) {
        if (!definition.is6D)
            activeName = definition.name;
        return true;
    }
    if (!tracker || !definition.isSelectable)
        return false;
    return AtDriverBoundary(QStringLiteral("SetActiveReflector"), [&] {
        for (qint32 i = 0; i < tracker->Targets()->Count(); ++i) {
            const LmfPtr<LmfTarget> item = tracker->Targets()->Item(i);
            if (const auto target = item.Query<LmfReflector>()) {
                if (!LmfSameName(target->Name(), definition.name))
                    continue;
                target->Select();
                activeName = definition.name;
                return true;
            }
            if (family.selectProbeItem(item, definition))
                return true;
        }
        // User definitions have no target on the tracker and stay usable.
        return true;
    });
}

LmfPtr<LmfSelectableTip> FindSelectableTip(const LmfPtr<LmfTarget>& target,
                                           const QString& definitionName) {
    const auto probe = target.Query<LmfProbe>();
    if (!probe)
        return nullptr;
    for (qint32 j = 0; j < probe->Tips()->Count(); ++j) {
        const LmfPtr<LmfTip> tip = probe->Tips()->Item(j);
        const auto selectable = tip.Query<LmfSelectableTip>();
        if (selectable && LmfSameName(LmfTipDefinitionName(probe->Name(), tip), definitionName))
            return selectable;
    }
    return nullptr;
}

bool SelectLmfTip(const LmfPtr<LmfTarget>& target, const QString& definitionName) {
    const LmfPtr<LmfSelectableTip> tip = FindSelectableTip(target, definitionName);
    if (!tip)
        return false;
    tip->Select();
    return true;
}

LmfPtr<LmfTarget> FindLmfRemoteTarget(const LmfPtr<LmfTracker>& tracker,
                                      const QString& reflectorName) {
    const qsizetype tilde = reflectorName.indexOf(QLatin1Char('~'));
    const QString base = tilde > 0 ? reflectorName.left(tilde) : reflectorName;
    return tracker->Targets()->FindByName(base);
}

bool TakeLmfRemoteTarget(TrackerLowLevel& driver, const LmfPtr<LmfTarget>& target,
                         LmfPtr<LmfTarget>& activeTarget, const QString& reflectorName,
                         const QString& targetName) {
    if (!target)
        return false;
    activeTarget = target;
    driver.reflectors->SetActiveReflectorByName(reflectorName);
    driver.SetActiveReflectorAndTargetInUI(reflectorName, targetName);
    return true;
}
