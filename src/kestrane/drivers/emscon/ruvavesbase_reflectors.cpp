// The tracker's reflectors, probes and tip adapters in the driver's
// reflector library, and the active reflector on the tracker.
#include "framework/clock.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/tkrsysteminfo.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "ulvo/waitcursor.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

using namespace EsCodec;

namespace {

// Keeps the driver's reflector library in step with the reflectors, probes and tip adapters the
// tracker reports, and sets or follows the target active on it. A reload empties the library's
// tracker entries, then requests the lists one after another. The answer handlers fill the library
// one item per call and mark the request's wait state, 1 for a finished list, when their count
// reaches the announced total. The counters therefore have to be zeroed before each reload's
// request. In the other direction, answers about the active tip adapter or probe look up the
// matching library entry and make it active, while m_profile selects the steps that differ between
// tracker families.
constexpr int kLogSignificance = 150;
constexpr qint32 kParamProbeButtons = 50;
constexpr qint32 kParamTProbeTip = 51;
constexpr qint32 kParamMeasureWithNoTip = 52;
// The tip type of a plain orientation target.
constexpr std::int32_t kOrientationTip = 999;

// The local time as C's "%c" writes it, in brackets.
QString LocalTimeText() {
    return QStringLiteral("(%1)").arg(Clock::CTimeText(Clock::CurrentLocalTime()));
}

// A length in the display unit, with the unit's name.
QString DisplayLength(const char* format, double metres) {
    // The format must take a double and then a string, in that order. With a factor of 0.001
    // metres per unit, 0.0015 metres prints as 1.5 followed by the unit's name.
    const int unit = Units::distunit;
    return QString::asprintf(format, metres / Units::UnitToMeters[unit],
                             qPrintable(Units::DistUnitNames[unit]));
}

// A nonzero NameCompare counts as a match here, the reverse of strcmp's convention, so the two
// can't be swapped.
bool SameName(const QString& a, const QString& b) {
    return StringHelper::NameCompare(a, b) != 0;
}

} // namespace

// ---- Reload ------------------------------------------------------------------------

bool RuvavESBase::ReloadMfcrReflectorsAndProbes(bool notify) {
    // The old names and the active name have to be read before ClearMfcrDefs. They are needed
    // later to work out what disappeared and to select the same reflector again.
    QStringList kept;
    reflectors->GetMfcrDefNames(kept);
    const QString activeName = reflectors->GetActiveReflectorName();
    reflectors->ClearMfcrDefs();
    const WaitCursor waitCursor;

    // Whatever arrived is in the library, however the list's wait ended.
    reflectorsReceived = 0;
    // The result is ignored on purpose: OnGetReflectorsAnswer adds each reflector as it arrives,
    // so a list cut short still leaves its first entries usable.
    EsGetReflectors();

    // Without a probe list in the profile, tip adapters are requested unconditionally. With one,
    // the list must have arrived and hold a T-Probe or a type 4 or 5 probe; a list of type 3
    // probes alone requests no tips.
    const bool probeList = m_profile.listsProbes;
    const bool tipsWanted =
        !probeList || (ReloadProbeList() && (tProbesListed > 0 || sixDProbesListed > 0));
    if (tipsWanted) {
        tipAdaptersReceived = 0;
        // The active tip is looked up in the library by its adapter ID, so it can only be matched
        // once the tip list is in.
        if (EsGetTipAdapters() && m_status->onRetro)
            RefreshActiveTip();
    }

    // Adds a generic entry unless a name containing both words is already there, so repeated
    // reloads don't pile up duplicates. It is marked as not coming from the tracker and carries
    // the ID -1.
    const auto addPlaceholder = [this] {
        QString found;
        if (reflectors->FindReflectorWithStringsInName(QStringLiteral("Active"),
                                                       QStringLiteral("Reflector"), found))
            return;
        Reflector placeholder;
        placeholder.name = QStringLiteral("Active Reflector");
        placeholder.distanceOffset = 0.012125;
        placeholder.radius = 0.0;
        placeholder.isMfcr = false;
        placeholder.mfcrId = -1;
        placeholder.reflectorType = 9;
        ReportReflectorAdded(placeholder);
    };
    // The profile decides whether the placeholder is reported before the removed names and the
    // active reflector are worked out, or after.
    if (m_profile.placeholderFirst)
        addPlaceholder();

    // Collects the names that were there before and are gone now. With A, B and C before and A and
    // C after, removed holds B; newly added names are not listed.
    QStringList now;
    reflectors->GetMfcrDefNames(now);
    QStringList removed;
    for (const QString& name : kept) {
        if (std::none_of(now.cbegin(), now.cend(),
                         [&](const QString& current) { return SameName(name, current); }))
            removed.append(name);
    }

    // The fetched copy serves only as an existence test. If the former active reflector did not
    // come back, a default is searched for by parts of its name, and if that fails too, no
    // selection is made here.
    Reflector existing;
    if (reflectors->GetReflector(activeName, existing)) {
        reflectors->SetActiveReflectorByName(activeName);
    } else {
        QString found;
        const bool have = m_profile.defaultReflectorIsCcr
                              ? reflectors->FindReflectorWithStringsInName(
                                    QStringLiteral("CCR"), reflectorSizeToken, found)
                              : reflectors->FindReflectorWithStringsInName(QStringLiteral("1.5"),
                                                                           QString(), found);
        if (have)
            reflectors->SetActiveReflectorByName(found);
    }
    if (!m_profile.placeholderFirst)
        addPlaceholder();

    // The removed names leave this method only through this call, so a caller passing false never
    // learns of them.
    if (notify)
        OnMfcrRetrosReloaded(removed);
    // The result is true even if a list timed out; callers can't use it to tell whether the reload
    // was complete.
    return true;
}

// Asks for the probe list, with a second, longer attempt if the first brings none. The three
// per-type counters filled by OnGetProbesAnswer then tell the reload whether tips are worth asking
// for.
bool RuvavESBase::ReloadProbeList() {
    const WaitCursor waitCursor;
    probesReceived = 0;
    tProbesListed = 0;
    type3ProbesListed = 0;
    sixDProbesListed = 0;
    // A reference, not a copy: the answer handler changes this state while the request waits, and
    // the tests below must see the new value.
    int& state = WaitState(cmdGetProbes);
    bool listed = EsGetProbes(10.0) || state == 1;
    if (!listed) {
        Delay(3.0, 1);
        EsGetProbes(15.0);
        // The second attempt is judged by the state alone, which becomes 1 once the number of
        // probes received equals the announced total.
        listed = state == 1;
    }
    // The trigger source is read back only if setting it succeeded and the profile asks for it.
    // SetActiveReflector later picks the 6D measurement mode from triggerSource.
    if (listed && type3ProbesListed > 0 && EsSetTriggerSource(1) && m_profile.keepsTriggerSetUp)
        EsGetTriggerSource();
    return listed;
}

// Asks for the active tip adapter first and the active probe second; without an answer to the
// first, the second is not sent. The answers themselves are handled by OnActiveTipAdapterAnswer
// and OnActiveProbeAnswer, which may change the active reflector.
bool RuvavESBase::RefreshActiveTip() {
    const WaitCursor waitCursor;
    bool answered = EsGetActiveTipAdapter();
    // Some profiles accept a state of 1 set by the answer handler even when the request itself
    // reported failure.
    if (!answered && m_profile.activeTipAnsweredByState)
        answered = WaitState(cmdGetActiveTipAdapter) == 1;
    if (!answered)
        return false;
    if (tProbesListed > 0)
        EsSetSystemParameter(kParamTProbeTip, 1);
    return EsGetActiveProbe();
}

// ---- The active reflector on the tracker ----------------------------------------------

bool RuvavESBase::SetActiveReflector(const Reflector& reflector) {
    // Without hardware no command is sent and the call succeeds. As on the 3D path below,
    // trackerReflectorName follows only targets that are not 6D.
    if (IsRunWithoutHardwareSet()) {
        if (!reflector.is6D)
            trackerReflectorName = reflector.name;
        return true;
    }
    // A 6D target takes the 3D path too when the profile treats it as a plain reflector; it is
    // then set by its ID with EsSetReflector.
    const bool as3D = !reflector.is6D || m_profile.sixDReflectorsAs3D;
    if (as3D) {
        if (m_profile.threeDSetsMeasurementMode) {
            EsSetMeasurementMode(1);
            Delay(0.1, 1);
        }
        EsSetReflector(reflector.mfcrId);
        // Success is read from the wait state, not from the return value of EsSetReflector. The
        // name is recorded only after this test, so a refused reflector leaves the previous name
        // in place.
        if (WaitState(cmdSetReflector) != 1) {
            SetStatusText(QStringLiteral("Could Not Set Ruvav Reflector id."));
            Delay(2.0, 1);
            return false;
        }
        if (!reflector.is6D)
            trackerReflectorName = reflector.name;
        return true;
    }
    if (m_profile.setsProbeDirectly)
        return EsSetProbe(reflector.mfcrId);

    // The order of the cases below matters. An orientation target is handled first whatever the
    // trigger; a type 4 or 5 probe drops its tip only without the external trigger; with it, the
    // probe falls through to the target code test and, failing that, only the mode has been set.
    const bool external = triggerSource == 2;
    EsSetMeasurementMode(external ? 7 : 6);
    if (reflector.targetCode == kOrientationTip) {
        SetMeasureWithNoTip(false);
        return EsSetProbe(reflector.mfcrId);
    }
    if (!external && (reflector.probeType == 4 || reflector.probeType == 5)) {
        SetMeasureWithNoTip(true);
        return EsSetProbe(0);
    }
    if (reflector.targetCode == 3)
        return EsSetProbe(0);
    return true;
}

// Sends the switch only when the last value the tracker accepted differs from the wanted one, and
// returns whether the two now agree. If noTipState is 0 and setting 1 fails, it stays 0, the
// result is false and the next call tries again.
bool RuvavESBase::SetMeasureWithNoTip(bool noTip) {
    if (!m_profile.hasNoTipSwitch)
        return TrackerLowLevel::SetMeasureWithNoTip(noTip);
    noTipBusy = true;
    // Records the wish even if the command below fails; noTipState holds what was accepted.
    measureWithNoTip = noTip;
    const int wanted = noTip ? 1 : 0;
    if (noTipState != wanted && EsSetSystemParameter(kParamMeasureWithNoTip, wanted))
        noTipState = wanted;
    noTipBusy = false;
    return noTipState == wanted;
}

// ---- List answers --------------------------------------------------------------------

void RuvavESBase::OnGetReflectorsAnswer(const ReflectorAnswer& answer) {
    ++reflectorsReceived;
    Reflector reflector;
    reflector.name = answer.name;
    reflector.radius = answer.surfaceOffset;
    // A reported type 9 is stored as 3, which keeps it apart from the placeholder, the entry given
    // type 9 in this driver's reload.
    reflector.reflectorType = answer.reflectorType == 9 ? 3 : answer.reflectorType;
    reflector.mfcrId = answer.reflectorId;
    reflector.isMfcr = true;
    reflector.log.AddEntry(QStringLiteral("Added %1 (ES_C_GetReflectors)").arg(LocalTimeText()),
                           kLogSignificance);
    reflectors->AddReflector(reflector);
    reflector.Debug();
    // Each answer carries the total of the whole list. Only an exact match ends the wait, so a
    // missing answer leaves it to time out.
    if (reflectorsReceived == answer.total)
        WaitState(cmdGetReflectors) = 1;
}

// Counts probes by type, but puts only types 4 and 5 into the library. Types 2 and 3 matter
// through their counters, which steer the tip request and the trigger setup.
void RuvavESBase::OnGetProbesAnswer(const ProbeAnswer& answer) {
    int& state = WaitState(cmdGetProbes);
    if (answer.total < 1) {
        // An empty list is marked 2 to differ from a complete one, and probesPresent is left as it
        // was.
        state = 2;
        return;
    }
    probesPresent = true;
    ++probesReceived;
    switch (answer.probeType) {
    case 2:
        ++tProbesListed;
        break;
    case 3:
        ++type3ProbesListed;
        break;
    case 4:
    case 5: {
        ++sixDProbesListed;
        Reflector probe;
        probe.name = answer.name;
        probe.radius = 0.0;
        probe.is6D = true;
        probe.isMfcr = true;
        probe.reflectorType = answer.probeType;
        probe.probeType = answer.probeType;
        // The serial number also serves as the ID, so EsSetProbe receives the serial when this
        // entry is made active. The separate probe ID goes only into the log.
        probe.mfcrId = answer.serialNumber;
        probe.mfcrSerialNumber = answer.serialNumber;
        for (const QString& line :
             {QStringLiteral("Probe Details"), QStringLiteral("Probe Name: %1").arg(answer.name),
              QStringLiteral("Comment: %1 (OnGetProbesAnswer)").arg(answer.comment),
              QStringLiteral("Probe ID: %1").arg(answer.probeId),
              QStringLiteral("Serial Number: %1").arg(answer.serialNumber)})
            probe.log.AddEntry(line, kLogSignificance);
        ReportReflectorAdded(probe);
        probe.Debug();
        break;
    }
    default:
        break;
    }
    // Probes of a type the switch ignores were counted as well; otherwise a list containing one
    // could never complete.
    if (probesReceived == answer.total)
        state = 1;
}

void RuvavESBase::OnGetTipAdaptersAnswer(const TipAdapterAnswer& answer) {
    // A list of none leaves its wait to run out.
    if (answer.total < 1)
        return;
    ++tipAdaptersReceived;
    Reflector tip;
    // Radius and length go into the name in millimetres, which tells apart tips sharing a base
    // name. A radius of 0.0015 and a length of 0.05 give _R1.500_L50.000; a length of 0.005 is
    // padded with a space to six characters, as in _L 5.000.
    tip.name = QString::asprintf("%s_R%5.3f_L%6.3f", qPrintable(answer.name),
                                 answer.tipRadius * 1000.0, answer.tipLength * 1000.0);
    tip.radius = answer.tipRadius;
    tip.is6D = true;
    tip.isMfcr = true;
    // SetActiveReflector later compares this code with the orientation tip's 999 and with 3 to
    // choose its commands.
    tip.targetCode = answer.tipType;
    if (answer.tipType == 1) {
        // Type 2 together with is6D is what OnActiveProbeAnswer searches for when it selects a
        // T-Probe by itself.
        tip.reflectorType = 2;
        tip.isTProbe = true;
    } else {
        tip.reflectorType = 4;
        tip.isSelectable = true;
    }
    tip.mfcrId = answer.tipAdapterId;
    tip.mfcrSerialNumber = answer.assemblyId;
    for (const QString& line :
         {QStringLiteral("Tip Adapter Details"), QStringLiteral("Tip Name: %1").arg(answer.name),
          QStringLiteral("Tip Comment: %1 (OnGetTipAdaptersAnswer)").arg(answer.comment),
          QStringLiteral("Tip Adapter ID: %1").arg(answer.tipAdapterId),
          QStringLiteral("Assembly ID: %1").arg(answer.assemblyId),
          DisplayLength("Tip Radius: %f %s", answer.tipRadius),
          DisplayLength("Tip Length: %f %s", answer.tipLength)})
        tip.log.AddEntry(line, kLogSignificance);
    ReportReflectorAdded(tip);
    tip.Debug();
    if (tipAdaptersReceived == answer.total)
        WaitState(cmdGetTipAdapters) = 1;
}

// ---- The active tip adapter and probe --------------------------------------------------

void RuvavESBase::OnActiveTipAdapterAnswer(const ActiveTipAdapterAnswer& answer) {
    int& state = WaitState(cmdGetActiveTipAdapter);
    if (m_profile.tipAdapterSetsNoTip) {
        // The state is set before the tip is looked up, so the waiting request counts as answered
        // even if the library doesn't know the adapter.
        state = 1;
        // Both IDs must be zero to mean no tip. If only the first is zero, measuring with a tip is
        // switched on and the lookup goes ahead with ID 0.
        const bool noTip = answer.tipAdapterId == 0 && answer.second == 0;
        SetMeasureWithNoTip(noTip);
        if (noTip)
            return;
    } else if (answer.tipAdapterId == 0) {
        state = 2;
        return;
    } else {
        state = 1;
    }

    QString name;
    if (!reflectors->Get6DReflectorNameFromMfcrID(answer.tipAdapterId, name)) {
        if (m_profile.boxesUnknownTipAdapter)
            AfxMessageBox(
                QString::asprintf(qPrintable(Tr("Probe Tip Change Error.\nCould not find a tip "
                                                "adapter with ID %d\nPlease Reload "
                                                "Targets/retros and try again.")),
                                  int(answer.tipAdapterId)),
                MB_ICONWARNING);
        return;
    }
    const bool wasActive = SameName(reflectors->GetActiveReflectorName(), name);
    if (wasActive) {
        // The tracker is told again of an orientation target it measures with.
        const Reflector active = reflectors->GetActiveReflector();
        if (m_profile.resendsOrientationTip && active.targetCode == kOrientationTip)
            SetActiveReflector(active);
        // Such a profile stops here for a tip that was already active, orientation target or not,
        // so the active target is not matched again.
        if (m_profile.resendsOrientationTip)
            return;
    } else if (reflectors->SetActiveReflectorByName(name)) {
        BeepUser(64);
    }
    SetActiveTargetToMatchActiveReflector(true);
}

// Makes the 6D entry with this serial active and returns false only if the library has none.
// OnActiveProbeAnswer then returns early, without marking its wait as answered.
bool RuvavESBase::SwitchToProbeWithSerial(qint32 serial) {
    if (m_profile.probeSwitchKeepsOrientationTip) {
        const Reflector active = reflectors->GetActiveReflector();
        // An active orientation target is kept whatever serial the tracker reports, and counts as
        // success.
        if (active.mfcrSerialNumber == serial || active.targetCode == kOrientationTip)
            return true;
    }
    QString name;
    if (!reflectors->Get6DReflectorNameFromMfcrSerialNumber(serial, name)) {
        const auto text = [serial](const char* format) {
            return QString::asprintf(qPrintable(Tr(format)), long(serial));
        };
        const QString notFound =
            text("Target Change Error.\nCould not find a T-Mac with serial number %ld");
        const QString reload = text("Target Change Error.\nCould not find a T-Mac with serial "
                                    "number %ld\nPlease Reload Targets/retros and try again.");
        // The host gets the short text and the user the one with the advice to reload. The box is
        // held back in interaction mode 2; a profile with neither flag fails silently.
        if (m_profile.reportsProbeSwitchError) {
            OnReportDataAvailable({Tr("Target Change Error"), notFound});
            if (GetUserInteractionMode() != 2)
                MessageBox(reload, Tr("Target Change Error"), MB_ICONWARNING);
        } else if (m_profile.boxesProbeSwitchError) {
            AfxMessageBox(reload, MB_ICONWARNING);
        }
        return false;
    }
    // The beep marks a real change only. The target is matched to the active reflector in either
    // case.
    if (!SameName(reflectors->GetActiveReflectorName(), name) &&
        reflectors->SetActiveReflectorByName(name))
        BeepUser(64);
    SetActiveTargetToMatchActiveReflector(true);
    return true;
}

void RuvavESBase::OnActiveProbeAnswer(const ActiveProbeAnswer& answer) {
    int& state = WaitState(cmdGetActiveProbe);
    if (answer.ButtonType() == 2)
        EsSetSystemParameter(kParamProbeButtons, 2);

    // A reference into the system info, so the type text is already updated when a case below
    // returns early. An unknown type keeps the previous text.
    QString& typeText = m_systemInfo->probeType;
    switch (answer.ProbeType()) {
    case 0:
        typeText.clear();
        break;
    case 1:
        typeText = QStringLiteral("Reflector");
        break;
    case 2: {
        typeText = QStringLiteral("T-Probe");
        if (m_profile.tProbeNamedWithSerial)
            typeText =
                QString::asprintf("%s %ld", qPrintable(typeText), long(answer.SerialNumber()));
        const Reflector active = reflectors->GetActiveReflector();
        // The first T-Probe entry in the library is chosen, and only if none is active yet. The
        // search ends at that candidate even if it can't be made active.
        if (!autoSelectTProbe || active.isTProbe)
            break;
        for (int i = 0; i < reflectors->GetCount(); ++i) {
            const Reflector* candidate = reflectors->GetAt(i);
            if (!candidate->is6D || candidate->reflectorType != 2)
                continue;
            if (reflectors->SetActiveReflectorByName(candidate->name)) {
                SetActiveTargetToMatchActiveReflector(true);
                BeepUser(64);
            }
            break;
        }
        break;
    }
    case 3:
        if (!m_profile.listsType3Probes) {
            // Counts as answered, but the firmware, serial number and button details keep their
            // previous values.
            state = 1;
            return;
        }
        typeText = QStringLiteral("T-Scan");
        break;
    case 4:
        typeText = QStringLiteral("Machine Control Probe");
        if (!SwitchToProbeWithSerial(answer.SerialNumber()))
            return;
        break;
    case 5:
        // Under this profile a type 5 probe is only named; the active reflector is not switched to
        // it.
        if (m_profile.namesType5MultiFace) {
            typeText = QStringLiteral("Multi-Face Probe");
            break;
        }
        typeText = QStringLiteral("Machine Control Probe Multi-Side or TMAC-I");
        if (!SwitchToProbeWithSerial(answer.SerialNumber()))
            return;
        break;
    case 100:
        typeText = QStringLiteral("T-Cam To Tracker Tool");
        break;
    case 200:
        typeText = QStringLiteral("Zoom Artifact Tool");
        break;
    default:
        break;
    }

    m_systemInfo->probeFirmwareVersion =
        QStringLiteral("%1.%2").arg(answer.FirmwareMajor()).arg(answer.FirmwareMinor());
    m_systemInfo->probeSerialNumber = QString::number(answer.SerialNumber());
    switch (answer.ButtonType()) {
    case 0:
        m_systemInfo->probeButtonType.clear();
        break;
    case 1:
        m_systemInfo->probeButtonType = QStringLiteral("Standard");
        break;
    case 2:
        m_systemInfo->probeButtonType = QStringLiteral("4 Button");
        break;
    default:
        break;
    }
    m_systemInfo->probeHasWideAngleReceiver = answer.WideAngleReceiver();
    // Set last, so whoever waits on this state finds the system info complete.
    state = 1;
}
