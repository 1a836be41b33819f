/*
 * Presets, copies and stores the two trigger acquisitions. Both constructors pass through
 * SetTriggeredStream, so they start with the same streaming values and differ in mode, image and
 * names. The custom trigger adds eight cells, which must be kept in step across construction,
 * assignment, naming and recording; the touch trigger adds none and relies on MAcquisition. Both
 * records put the projection plane between the acquisition's part and the version byte.
 */
#include "kestrane/model/mtriggers.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

using ModelText::Tr;
using ModelText::TrList;

IMPLEMENT_SERIAL(MExternalTrigger, MAcquisition, 0)
IMPLEMENT_SERIAL(MTouchTrigger, MAcquisition, 0)

namespace {

constexpr BYTE kExternalTriggerVersion = 3;
constexpr BYTE kTouchTriggerVersion = 0;

// Each option list has one function, used by the constructor and by SetNamesForTranslation, so
// both give the same texts in the same order. The list is built anew at each call, which lets a
// later call bring in another language.
QStringList ClockSourceOptions() {
    return TrList({"Internal", "External"});
}

QStringList ActiveLevelOptions() {
    return TrList({"Low", "High"});
}

QStringList StartStopSourceOptions() {
    return TrList({"Ignored", "Active"});
}

QStringList ClockTransmissionOptions() {
    return TrList({"Negative", "Positive"});
}

// Both triggered acquisitions stream from the first point without a count.
void SetTriggeredStream(MAcquisition& acquisition) {
    // These are starting values only, laid over what the MAcquisition constructor set; an
    // assignment or a record read later can replace them.
    acquisition.points.SetValue(0);
    acquisition.samplesPerPt.SetValue(1);
    acquisition.stopTrigger.SetValue(1);
    acquisition.startTrigger.SetValue(0);
    acquisition.pauseAtBeamBreak.SetValue(1);
    acquisition.sampleRate.SetValue(10.0);
    acquisition.stableRecovery.SetValue(0);
}

} // namespace

// MExternalTrigger

MExternalTrigger::MExternalTrigger()
    : clockSource(Tr("Clock Source"), 0, 0),
      startStopActiveLevel(Tr("Start/Stop Active Level"), 0, 0),
      startStopSource(Tr("Start/Stop Source"), 0, 0),
      clockTransmission(Tr("Clock Transmission"), 0, 0),
      minimalTimeDelay(Tr("Minimal Time Delay ms"), 0.5),
      internalSourceMeasFreq(Tr("Internal Source Meas Freq"), 250.0),
      packetRate(Tr("Packet Rate"), 10), noBuffering(Tr("No Buffering"), 0) {
    clockSource.SetOptions(ClockSourceOptions());
    startStopActiveLevel.SetOptions(ActiveLevelOptions());
    startStopSource.SetOptions(StartStopSourceOptions());
    clockTransmission.SetOptions(ClockTransmissionOptions());
    SetTypeName(QStringLiteral("Custom Trigger"));
    name = GetTypeName();
    m_imageIndex = 3;
    m_acmode = 12;
    SetTriggeredStream(*this);
}

MExternalTrigger::MExternalTrigger(const MExternalTrigger& other) : MExternalTrigger() {
    *this = other;
}

MExternalTrigger::~MExternalTrigger() = default;

MExternalTrigger& MExternalTrigger::operator=(const MExternalTrigger& other) {
    if (this == &other)
        return *this;
    MAcquisition::operator=(other);
    // Each of the eight cells needs its line here: one left out would stay at the constructor's
    // default in every object from MakeNewCopy.
    clockSource = other.clockSource;
    startStopActiveLevel = other.startStopActiveLevel;
    startStopSource = other.startStopSource;
    clockTransmission = other.clockTransmission;
    minimalTimeDelay = other.minimalTimeDelay;
    internalSourceMeasFreq = other.internalSourceMeasFreq;
    packetRate = other.packetRate;
    noBuffering = other.noBuffering;
    return *this;
}

MExternalTrigger& MExternalTrigger::operator=(const MEntity& other) {
    return *this = SourceOf<MExternalTrigger>(other);
}

MExternalTrigger* MExternalTrigger::MakeNew() const {
    return new MExternalTrigger;
}

MExternalTrigger* MExternalTrigger::MakeNewCopy() const {
    return new MExternalTrigger(*this);
}

void MExternalTrigger::SetNamesForTranslation() {
    MAcquisition::SetNamesForTranslation();
    // For the four combo cells SetText renews the name and the option texts together; the other
    // cells have only a name to renew.
    clockSource.SetText(Tr("Clock Source"), ClockSourceOptions());
    startStopActiveLevel.SetText(Tr("Start/Stop Active Level"), ActiveLevelOptions());
    startStopSource.SetText(Tr("Start/Stop Source"), StartStopSourceOptions());
    clockTransmission.SetText(Tr("Clock Transmission"), ClockTransmissionOptions());
    minimalTimeDelay.SetName(Tr("Minimal Time Delay ms"));
    internalSourceMeasFreq.SetName(Tr("Internal Source Meas Freq"));
    packetRate.SetName(Tr("Packet Rate"));
    noBuffering.SetName(Tr("No Buffering"));
}

void MExternalTrigger::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    // Handled before the version is known, so its layout cannot be made to depend on that version.
    record.Object(projectionPlane);
    const BYTE version = record.Version(kExternalTriggerVersion);
    record.Cell(clockSource);
    record.Cell(startStopActiveLevel);
    record.Cell(startStopSource);
    record.Cell(clockTransmission);
    record.Cell(minimalTimeDelay);
    // The five cells above are read whatever the version. A version 1 record adds
    // internalSourceMeasFreq but not packetRate or noBuffering, which in a new object then stay at
    // 10 and 0.
    if (version >= 1)
        record.Cell(internalSourceMeasFreq);
    if (version >= 2)
        record.Cell(packetRate);
    if (version >= 3)
        record.Cell(noBuffering);
}

// MTouchTrigger

MTouchTrigger::MTouchTrigger() {
    SetTypeName(QStringLiteral("Touch Trigger"));
    name = GetTypeName();
    m_imageIndex = 7;
    m_acmode = 13;
    SetTriggeredStream(*this);
}

MTouchTrigger::MTouchTrigger(const MTouchTrigger& other) : MTouchTrigger() {
    *this = other;
}

MTouchTrigger::~MTouchTrigger() = default;

MTouchTrigger& MTouchTrigger::operator=(const MTouchTrigger& other) {
    MAcquisition::operator=(other);
    return *this;
}

MTouchTrigger& MTouchTrigger::operator=(const MEntity& other) {
    return *this = SourceOf<MTouchTrigger>(other);
}

MTouchTrigger* MTouchTrigger::MakeNew() const {
    return new MTouchTrigger;
}

// Nothing here keeps the new object, so the caller owns it and has to delete it.
MTouchTrigger* MTouchTrigger::MakeNewCopy() const {
    return new MTouchTrigger(*this);
}

void MTouchTrigger::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    // The plane has the same place as in the custom trigger's record. The version after it selects
    // nothing, as there are no cells to choose between.
    record.Object(projectionPlane);
    record.Version(kTouchTriggerVersion);
}
