// The Nivel inclination sensor, the gravity frame measured with it in four
// head positions (AT9xx), and the level compensator of the AT40x trackers.
#include "framework/clock.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/levelmeas.h"
#include "kestrane/base/units.h"
#include "kestrane/checks/dlevelmonitor.h"
#include "kestrane/core/levelmeaswrapper.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/tkrsysteminfo.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "ulvo/ulvolang.h"

using namespace EsCodec;

namespace {

// Writing the compensator switch and reading it back both go through this parameter number, so the
// setter and the queries further down have to agree on it.
constexpr qint32 kParamLevelCompensation = 5002;

// Milliseconds of the clock since `start`.
quint32 Since(quint32 start) {
    // The result is unsigned 32-bit, so it stays right when the tick counter wraps between the two
    // readings: a start of 4294967290 and a present tick of 10 give 16.
    return Clock::GetTickCount() - start;
}

const char* const kLevelSetUpHelp =
    "   CONNECTING THE NIVEL\nThe nivel must be connected through the tracker barrel and "
    "enabled.\nIf the nivel is connected, but attempts to measuer level fail,\nthen go to "
    "Settings->Tracker, and enable the Nivel.\n\n   MEASURING LEVEL WITH THE NIVEL\nTo measure "
    "Level, the Nivel20 must be mounted on the top of the Tracker.\nPLEASE NOTE: The Tracker and "
    "Nivel 20 must be leveled such that the bubble on the Nivel 20\nappears to be centered in the "
    "bubble ring through 360 degrees of rotation of the Tracker head.\nThe Nivel mount "
    "adjustments are usually set for a level tracker.  A good procedure\nis to begin by leveling "
    "the Nivel bubble with the tracker base bolts and checking at\n90 degree increments.  You can "
    "turn the motors off at the controller or use your programmed\nfunction key to do "
    "this.\n\n   Note Re. Deviation Tolerance\nThe Deviation Tolerance is for reporting purposes "
    "only.  It refers to each sample's deviation from the\noverall average.  Measurements "
    "outside the tolerance will be flagged in the properties of the gravity\nframe in VX.  The "
    "smaller these numbers, the better the 'quality' of the measurement.\n\nWhen the "
    "measurement is complete, a frame will be sent to VX.\nThat frame will reference gravity in "
    "the z-axis.\n";

} // namespace

// ---- The Nivel ------------------------------------------------------------------------

void RuvavESBase::OnNivelResultPacket(const NivelResult& packet) {
    // Statuses 0 and 1 carry a tilt, 1 being the inaccurate one. With other codes the last tilt
    // and temperature stay as they were, and ReadNivel judges the outcome from nivelStatus alone.
    nivelStatus = packet.nivelStatus;
    if (packet.nivelStatus == 0 || packet.nivelStatus == 1) {
        // The AT9xx server gives milliradians, the AT40x servers radians.
        const double toArcSeconds = (m_profile.nivelInMilliradians ? 3.6 : 3600.0) / Units::DTR;
        // Stored in arc seconds: with DTR as radians per degree, one milliradian gives 3.6 /
        // 0.0174533, about 206.3, and one radian about 206265.
        nivelX = packet.tiltX * toArcSeconds;
        nivelY = packet.tiltY * toArcSeconds;
        nivelTemperature = packet.temperature;
    }
    // Cleared last and for every status, because ReadNivel waits on this flag and reads the fields
    // above as soon as it drops.
    nivelPending = false;
}

// Takes one reading by sending the command and blocking until OnNivelResultPacket clears
// nivelPending. The outputs are reset first, so after a false return x and y are zero. A true
// return with accurate false is a tilt from outside the accurate range, which the caller has to
// check for.
bool RuvavESBase::ReadNivel(double& x, double& y, bool& accurate, bool& outOfRange) {
    x = 0.0;
    y = 0.0;
    accurate = false;
    outOfRange = false;
    if (m_profile.nivelNeedsStartedTracker && !m_status->started)
        return false;
    const QString notEnabled = QStringLiteral("Nivel IS NOT ENABLED, NO DATA");
    if (!NivelEnabled()) {
        SetStatusText(notEnabled);
        Delay(0.5, 1);
        return false;
    }
    // Raised before the command goes out, so that an answer arriving at once still ends the wait.
    // Raised afterwards, it could overwrite the handler's clear and the call would run into its
    // timeout.
    nivelPending = true;
    nivelStatus = 0;
    Blocking wait(m_profile.nivelReadWaitsLonger ? 4.0 : 2.0, &nivelPending, &abortFlag);
    SendCommand(cmdStartNivelMeasurement);
    if (!wait.Wait()) {
        // The wait fails on a timeout as well as on an abort, and only the abort calls Stop.
        // Either way the flag is dropped, so that no reading looks outstanding.
        if (abortFlag)
            Stop(0);
        nivelPending = false;
        return false;
    }
    // Asked a second time because the enabled state can change while the wait runs.
    if (!NivelEnabled()) {
        SetStatusText(notEnabled);
        return false;
    }
    const bool small = m_profile.nivelTextsSayLevel;
    switch (nivelStatus) {
    case 2:
        SetStatusText(small ? QStringLiteral("Level Out Of Range, NO DATA")
                            : QStringLiteral("Nivel Out Of Range, NO DATA"));
        outOfRange = true;
        return false;
    case 3:
        // The stored settings stop listing the Nivel as enabled once the server reports that there
        // is none.
        systemSettings.nivelEnabled = 0;
        SetStatusText(small ? QStringLiteral("No Level detected!")
                            : QStringLiteral("No Nivel detected!"));
        return false;
    case 1:
        SetStatusText(small ? QStringLiteral("Level Out Of Range, NOT ACCURATE")
                            : QStringLiteral("Nivel Out Of Range, NOT ACCURATE"));
        accurate = false;
        break;
    default:
        accurate = true;
        break;
    }
    x = nivelX;
    y = nivelY;
    // A reference distance of exactly zero turns both axes around, so a tilt of (5, -3) is
    // returned as (-5, 3).
    if (IsReferenceDistanceZero()) {
        x = -x;
        y = -y;
    }
    return true;
}

bool RuvavESBase::IsReferenceDistanceZero() {
    return referenceDistance == 0.0;
}

// Measures one head position: a trial reading, the dwell, then the samples, which are appended to
// levelMeas. The caller clears levelMeas beforehand and moves the head. Samples taken before a
// failure stay in the list until that next clear.
bool RuvavESBase::MeasureNivelQuadrants(int quadrant, int samples, int dwell, int& outOfRange) {
    outOfRange = 0;
    if (!NivelEnabled()) {
        SetStatusText(QStringLiteral("Nivel IS NOT ENABLED, NO DATA"));
        Delay(0.5, 1);
        return false;
    }
    double x = 0.0;
    double y = 0.0;
    bool accurate = true;
    bool outside = false;
    // This trial reading is not stored. It makes a missing or out-of-range Nivel fail here rather
    // than after the whole dwell.
    if (!ReadNivel(x, y, accurate, outside))
        return false;

    const auto dwellText = [quadrant](int left) {
        return QString::asprintf("Dwell before quad %d, %d sec", quadrant, left);
    };
    SetBufferProgress(0, dwell);
    const quint32 start = Clock::GetTickCount();
    int shown = dwell;
    // The dwell is polled in steps of a tenth of a second, so an abort is noticed quickly. A dwell
    // of zero skips the loop.
    while (Since(start) < quint32(dwell) * 1000u) {
        if (abortFlag)
            return false;
        Delay(0.1, 1);
        // Whole elapsed seconds are subtracted: with a dwell of 10, 3200 ms elapsed leaves 7. The
        // texts are redrawn only when this number changes.
        const int left = dwell - int(Since(start) / 1000u);
        if (left != shown) {
            shown = left;
            SetBufferProgress(left, dwell);
            SetBufferText(dwellText(left));
        }
    }
    SetBufferProgress(0, dwell);
    SetBufferText(dwellText(0));

    SetStatusText(QString::asprintf("Measuring Level, Quadrant %d", quadrant));
    for (int i = 1; i <= samples; ++i) {
        Delay(0.5, 1);
        accurate = true;
        outside = false;
        const bool read = ReadNivel(x, y, accurate, outside);
        // ReadNivel sets accurate to false before it does anything else, so a failed reading is
        // counted here too, before the method returns.
        if (!accurate)
            ++outOfRange;
        if (!read)
            return false;
        SetProgress(i, samples);
        // Each reading is turned into the frame of quadrant 2.
        auto* reading = new LevelMeas;
        // Each head position is a quarter turn from the next, so the axes swap and change sign. A
        // raw tilt of (3, 4) is stored as (4, -3) in quadrant 1, unchanged in 2, as (-4, 3) in 3
        // and as (-3, -4) in 4.
        switch (quadrant) {
        case 1:
            reading->reading = Vector2D(y, -x);
            break;
        case 2:
            reading->reading = Vector2D(x, y);
            break;
        case 3:
            reading->reading = Vector2D(-y, x);
            break;
        case 4:
            reading->reading = Vector2D(-x, -y);
            break;
        default:
            break;
        }
        reading->temperature = nivelTemperature;
        reading->quadrant = quadrant;
        levelMeas->readings.Add(reading);
    }
    SetStatusText(QString::asprintf("Quadrant %d Measured", quadrant));
    SetProgress(0, samples);

    // All samples are taken before this is judged, so the message can give the full count. A
    // single inaccurate sample is enough to fail the quadrant and, through MeasureLevel, the whole
    // measurement.
    if (outOfRange > 0) {
        AfxMessageBox(
            QString::asprintf(
                qPrintable(Tr("%d of %d samples out of accurate range.\nMeasurement will be "
                              "haulted so level can be re-set in all quadrants using the "
                              "Monitor mode.")),
                outOfRange, samples),
            MB_ICONERROR);
        MonitorLevel(true);
        return false;
    }
    return true;
}

bool RuvavESBase::GoNivelPosition(int quadrant) {
    const bool reached = EsMoveNivelToPosition(quadrant);
    // The pending mark is removed whether or not the position was reached, so a failed move does
    // not leave the command looking unanswered.
    PendingFlag(cmdMoveNivelToPosition) = false;
    return reached;
}

// ---- Gravity frame -----------------------------------------------------------------------

bool RuvavESBase::MeasureLevel(Transform& frame, QString& name, QStringList& report) {
    if (!NivelEnabled()) {
        SetStatusText(Tr("No Level Available, be sure it is connected AND enabled."));
        Delay(m_profile.levelMissingPausesLong ? 3.5 : 1.5, 1);
        return false;
    }
    const QString measurementName =
        QString::asprintf("Ruvav %s emScon Level Meas", qPrintable(m_systemInfo->serial));
    // With a compensator nothing is measured: the method checks that it is on, sets the name and
    // returns true, leaving frame and report untouched.
    if (m_profile.hasLevelCompensator) {
        // The level compensator references every measurement to gravity.
        if (!EsGetLevelCompensation()) {
            SetStatusText(Tr("Level Compensator is OFF, it must be turned ON."));
            Delay(3.5, 1);
            return false;
        }
        name = measurementName;
        return true;
    }
    name = measurementName;
    SetPromptText(name);
    // The readings of all four quadrants collect in this one list, so it has to be emptied once
    // before the loop and not inside it.
    levelMeas->Clear();
    for (int quadrant = 1; quadrant <= 4; ++quadrant) {
        SetBufferText(Tr("Moving to Position %d").replace("%d", QString::number(quadrant)));
        int outOfRange = 0;
        if (!GoNivelPosition(quadrant) ||
            !MeasureNivelQuadrants(quadrant, levelSamples, levelDwell, outOfRange))
            return false;
    }
    // Reached only when all four quadrants succeeded, so the frame is never computed from a
    // partial set.
    levelMeas->GetGravityFrame(frame);
    levelMeas->MakeReport(report);
    return true;
}

void RuvavESBase::LevelSetUp() {
    if (!NivelEnabled()) {
        // The settings are sent as a whole, so the other switches are filled from the driver's own
        // state. Enabling the Nivel would otherwise also send whatever the stored copy held for
        // them.
        SystemSettings switches = systemSettings;
        switches.nivelEnabled = 1;
        switches.holdPositionOnBeamBreak = holdPositionOnBeamBreak ? 1 : 0;
        switches.cameraEnabled = cameraInstalled ? 1 : 0;
        switches.weatherMonitor = weatherStationInstalled ? 2 : 0;
        if (!EsSetSystemSettings(switches))
            AfxMessageBox(QStringLiteral(
                "Could not enable the Nivel.  Be sure it is connected to the tracker tube."));
    }
    PopLevelMeasParamsDlg(QString::fromUtf8(kLevelSetUpHelp));
}

void RuvavESBase::MonitorLevel(bool resetOptions) {
    if (m_profile.levelMonitorModeless) {
        DLevelMonitor::OpenModeless(this, 2, resetOptions);
        return;
    }
    DLevelMonitor::RunModal(this, 2, resetOptions);
}

// ---- Level compensation (AT40x) ------------------------------------------------------------

namespace {

// The first argument is the state found afterwards, the second the state asked for. On asked for
// and off found gives "Set On Failed. Comp is OFF".
QString LevelCompReport(bool on, bool requested) {
    if (on)
        return Tr(requested ? "Level Compensation Set ON"
                            : "Level Compensation Set Off Failed. Comp is ON");
    return Tr(requested ? "Level Compensation Set On Failed. Comp is OFF"
                        : "Level Compensation Set OFF");
}

} // namespace

// The return value says only that the wait for the answer succeeded. Whether the compensator took
// the wanted state has to be seen from levelCompOn after a read-back, as
// SetLevelCompAndReInitIfNeeded does.
bool RuvavESBase::SetLevelCompOn(bool on, bool showProgress, bool report) {
    if (!m_profile.hasLevelCompensator)
        return TrackerLowLevel::SetLevelCompOn(on, showProgress, report);
    if (Units::toolBarModeOn)
        UpdateVXIRCStatusErrorMsg(Tr(on ? "Setting Level Comp ON" : "Setting Level Comp OFF"),
                                  true);
    levelCompPending = true;
    SendCommand(SetSystemParameter(kParamLevelCompensation, on ? 2 : 0));
    bool set = false;
    if (showProgress && !Units::toolBarModeOn) {
        set = WaitForProcessDoneOrUserStop(&levelCompPending, Tr("Setting Level Comp"),
                                           Tr("Setting Level Comp......"), QString(), false);
    } else {
        // This local flag stays false and stands where an abort flag would go, so an operator
        // abort does not cut this wait; it ends with the answer or after 5 seconds.
        bool never = false;
        Blocking wait(5.0, &levelCompPending, &never);
        set = wait.Wait();
    }
    if (report) {
        // The parameter is queried again before the report, so the text is built after a read-back
        // rather than from the request.
        WaitForServer(10.0);
        EsGetSystemParameter(kParamLevelCompensation);
        OnReportDataAvailable({LevelCompReport(levelCompOn, on)});
    }
    if (m_profile.levelCompRefreshesButton)
        GetLevelCompStatusAndUpdateButton();
    else if (m_profile.levelCompUpdatesRemote)
        UpdateVXIRCLevelCompStatus(levelCompOn);
    return set;
}

bool RuvavESBase::SetLevelCompAndReInitIfNeeded(bool on) {
    if (!m_profile.hasLevelCompensator)
        return TrackerLowLevel::SetLevelCompAndReInitIfNeeded(on);
    // Nothing is sent and no report is made when the wanted state is already recorded.
    if (on == levelCompOn)
        return true;
    // Called with report off because the read-back and the report follow here; with it on, the
    // operator would get the same report twice.
    const bool set = SetLevelCompOn(on, true, false);
    WaitForServer(10.0);
    EsGetSystemParameter(kParamLevelCompensation);
    OnReportDataAvailable({LevelCompReport(levelCompOn, on)});
    return set && levelCompOn == on;
}

bool RuvavESBase::GetLevelCompStatusAndUpdateButton() {
    if (!m_profile.hasLevelCompensator)
        return TrackerLowLevel::GetLevelCompStatusAndUpdateButton();
    EsGetSystemParameter(kParamLevelCompensation);
    SetLevelCompButtonStatus(levelCompOn, true);
    UpdateVXIRCLevelCompStatus(levelCompOn);
    return true;
}
