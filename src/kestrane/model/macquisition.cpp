#include "kestrane/model/macquisition.h"

#include "kestrane/model/entityrecord.h"
#include "ulvo/ulvolang.h"

IMPLEMENT_SERIAL(MAcquisition, MEntity, 0)

namespace {

constexpr BYTE kAcquisitionVersion = 4;

QStringList TrList(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list << Tr(text);
    return list;
}

QStringList StartTriggerOptions() {
    return TrList({" button/delay", " button/stable"});
}

QStringList StopTriggerOptions() {
    return TrList({" # points", " beam break", " loop"});
}

} // namespace

MAcquisition::MAcquisition()
    : samplesPerPt(Tr("Samples/Pt."), 50), points(Tr("Points"), 50),
      delayBeforeMeas(Tr("Delay Before Meas"), 0.0), sampleRate(Tr("Sample Rate (Hz)"), 100.0),
      sampleOnController(Tr("Sample On Controller"), 0), startTrigger(Tr("Start Trigger"), 0, 1),
      stopTrigger(Tr("Stop Trigger"), 0, 2), pauseAtBeamBreak(Tr("Pause @ BeamBreak"), 0),
      stableRecovery(Tr("Stable Recovery"), 1) {
    startTrigger.SetOptions(StartTriggerOptions());
    stopTrigger.SetOptions(StopTriggerOptions());
}

MAcquisition::MAcquisition(const MAcquisition& other) : MAcquisition() {
    *this = other;
}

MAcquisition::~MAcquisition() = default;

MAcquisition& MAcquisition::operator=(const MAcquisition& other) {
    if (this == &other)
        return *this;
    MEntity::operator=(other);
    points = other.points;
    startTrigger = other.startTrigger;
    stopTrigger = other.stopTrigger;
    samplesPerPt = other.samplesPerPt;
    delayBeforeMeas = other.delayBeforeMeas;
    sampleRate = other.sampleRate;
    sampleOnController = other.sampleOnController;
    pauseAtBeamBreak = other.pauseAtBeamBreak;
    stableRecovery = other.stableRecovery;
    m_imageIndex = other.m_imageIndex;
    m_acmode = other.m_acmode;
    loop = other.loop;
    return *this;
}

MAcquisition& MAcquisition::operator=(const MEntity& other) {
    return *this = SourceOf<MAcquisition>(other);
}

MAcquisition* MAcquisition::MakeNew() const {
    return new MAcquisition;
}

MAcquisition* MAcquisition::MakeNewCopy() const {
    return new MAcquisition;
}

void MAcquisition::SetNamesForTranslation() {
    samplesPerPt.SetName(Tr("Samples/Pt."));
    points.SetName(Tr("Points"));
    delayBeforeMeas.SetName(Tr("Delay Before Meas"));
    sampleRate.SetName(Tr("Sample Rate (Hz)"));
    sampleOnController.SetName(Tr("Sample On Controller"));
    pauseAtBeamBreak.SetName(Tr("Pause @ BeamBreak"));
    stableRecovery.SetName(Tr("Stable Recovery"));
    startTrigger.SetText(Tr("Start Trigger"), StartTriggerOptions());
    stopTrigger.SetText(Tr("Stop Trigger"), StopTriggerOptions());
}

bool MAcquisition::PopGeomTriggerDlg(bool& sendPlanes, bool& sendCylinders) {
    return geometryTrigger.SetTriggers(sendPlanes, sendCylinders);
}

bool MAcquisition::SetPlaneProjectionFrame(VXIPGeomPlane& plane) {
    projectionPlane.SetPlane(plane);
    return true;
}

void MAcquisition::SerializeRecord(EntityRecord& record) {
    MEntity::SerializeRecord(record);
    const BYTE version = record.Version(kAcquisitionVersion);
    record.Int(m_imageIndex);
    record.Cell(samplesPerPt);
    record.Cell(delayBeforeMeas);
    record.Cell(sampleRate);
    record.Cell(startTrigger);
    record.Cell(stopTrigger);
    if (version >= 1)
        record.Cell(points);
    if (version >= 2)
        record.Cell(pauseAtBeamBreak);
    if (version >= 3)
        record.Cell(stableRecovery);
    if (version >= 4)
        record.Bool(loop);
}
