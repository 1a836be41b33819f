/*
 * Homes the tracker and, where a closure baseline applies, samples the home position and stores it
 * in the wrapper. Start drives the whole run: it homes, decides whether a baseline is due, asks
 * the driver for samples and then waits. The samples arrive in OnData while Start pumps messages,
 * and m_pointComplete is the signal between the two. Once it is set, SetClosureBaseline has the
 * processor turn the samples into the stored position.
 */
#include "kestrane/process/homeno.h"

#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdataset.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/process/dprog.h"
#include "ulvo/ulvolang.h"
#include "ulvo/vectorarray.h"

HomeNO::~HomeNO() {
    delete m_processor;
    m_processor = nullptr;
}

NotificationObject* HomeNO::MakeNewCopy() const {
    NotificationObject* copy = new HomeNO;
    *copy = *this;
    return copy;
}

void HomeNO::InitDialog() {
    if (!m_dialog)
        return;
    const bool station = m_owner && m_owner->IsTotalStation();
    SetTitle(Tr(station ? "Power Search" : "Tracker Home"));
    m_dialog->StartBusyIndicator();
    m_dialog->ShowItem(IDOK, false);
    const QString prompt = m_reflector ? m_reflector->name : QString();
    SetPromptText(prompt);
    if (station)
        SetStatusText(Tr("Performing Power Search"));
    else if (prompt.contains(QStringLiteral("6Probe")))
        SetStatusText(Tr("Calling Faro Probe Management..."));
    else
        SetStatusText(Tr("Setting Home..."));
}

bool HomeNO::Start() {
    TrackerLowLevel* driver = Driver();
    if (!driver || !m_reflector)
        return Finish(false);
    driver->ResetMeasurementState();
    if (!driver->Home(*m_reflector, m_homeArg))
        return Finish(false);

    const int type = m_owner->GetTrackerType();
    // Without a home nest there is no closure baseline.
    if (m_reflector->is6D || !TrackerTraits(type).hasHome || m_owner->IsTotalStation())
        return Finish(true);

    // A failed wait means the dialog is gone, so the run returns without Finish. The refusals
    // around it still have a live process and do call Finish.
    if (!WaitPass(0.5))
        return false;
    SetStatusText(Tr("Measuring Closure Baseline"));
    ShowMeasuring();
    if (TrackerTraits(type).waitsBeforeBaseline && !WaitPass(1.0))
        return false;

    // The driver is fetched again after the waits, never kept across them.
    driver = Driver();
    if (!driver)
        return Finish(false);
    // A six-degree-of-freedom target that the driver made active has no baseline.
    Reflector active;
    driver->GetActiveReflector(active);
    if (active.is6D)
        return Finish(true);

    // Nothing reaches the driver once the process has ended.
    if (!m_dialog)
        return false;
    if (!MeasureBaseline())
        return Finish(false);
    if (!WaitForBaseline())
        return false;
    return Finish(SetClosureBaseline(m_reflector->name));
}

bool HomeNO::OnData(TkrDataSet& data) {
    MSinglePt* acquisition = BaselineAcquisition();
    // Samples after the point is complete belong to no baseline.
    if (!acquisition || !m_processor || m_pointComplete) {
        data.Clear();
        return false;
    }
    // The override goes into the acquisition itself, so the count read next is 1 for such a
    // tracker, whatever was configured.
    if (m_owner && TrackerTraits(m_owner->GetTrackerType()).samplesBaselineOnce)
        acquisition->samplesPerPt.SetValue(1);
    const int needed = acquisition->samplesPerPt.GetValue();

    bool complete = false;
    m_processor->OnDiscreteData(data, needed, complete);
    data.Clear();
    VectorArray samples;
    const int held = m_processor->XYZVecArrayFromTkrData(samples);

    SetBufferProgress(held, needed, 0);
    SetBufferText(QString::asprintf("%s %d", qUtf8Printable(Tr("Baseline sample ")), held));
    if (complete) {
        Delay(0.1, 1);
        // The average is stored before the flag is set, because WaitForBaseline goes on as soon as
        // it sees m_pointComplete.
        m_baseline = samples.Average();
        m_pointComplete = true;
    }
    return true;
}

bool HomeNO::SetClosureBaseline(const QString& name) {
    MSinglePt* acquisition = BaselineAcquisition();
    Vector xyz;
    Vector dhv;
    Vector rotation;
    double rms = 0.0;
    int filteredOut = 0;
    // A missing acquisition, processor or owner takes the same path as a point the processor
    // rejects.
    const bool accepted = acquisition && m_processor && m_owner &&
                          m_processor->ProcessDiscretePt(acquisition->ppmTolerance.GetValue(), xyz,
                                                         dhv, rms, rotation, filteredOut, false,
                                                         3.0, false, false, false, QString());
    if (!accepted) {
        // A rejected point is no baseline: the one stored before stays.
        SetStatusText(Tr("Could not set Closure Baseline"));
        Delay(1.0, 1);
        return false;
    }
    // Both stores take the dhv the processor computed, not m_baseline, which holds only the plain
    // Cartesian average made in OnData.
    m_owner->SetLastGoodTkrPos(dhv);
    m_owner->SetClosureBaseline(name, dhv);
    return true;
}

MSinglePt* HomeNO::BaselineAcquisition() const {
    return dynamic_cast<MSinglePt*>(m_acquisition);
}

bool HomeNO::MeasureBaseline() {
    const MSinglePt* acquisition = BaselineAcquisition();
    if (!acquisition || !m_processor || !Driver())
        return false;
    // Must be cleared before the driver is asked: a flag left true from an earlier point would
    // make OnData discard the new samples and WaitForBaseline return at once.
    m_pointComplete = false;
    return SampleOnDriver(acquisition->sampleRate.GetValue(), acquisition->samplesPerPt.GetValue(),
                          false);
}

bool HomeNO::WaitForBaseline() {
    while (!m_pointComplete) {
        if (!WaitPass(0.1))
            return false;
    }
    return true;
}
