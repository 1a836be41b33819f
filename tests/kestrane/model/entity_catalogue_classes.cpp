// The catalogue of the concrete acquisitions and operations: own cells and
// objects in declaration order, record layouts as the profile files hold
// them, and what copies carry.
#include "entity_catalogue.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mautogeom.h"
#include "kestrane/model/mcrosssection.h"
#include "kestrane/model/medgepoints.h"
#include "kestrane/model/mgenericlinescannerscan.h"
#include "kestrane/model/mgeomtrigger.h"
#include "kestrane/model/mhiddenpt.h"
#include "kestrane/model/mhighpoint.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/mnovascan.h"
#include "kestrane/model/mpatchscan.h"
#include "kestrane/model/mperimeterscan.h"
#include "kestrane/model/mplaneops.h"
#include "kestrane/model/mringscan.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/mshankpoints.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/model/msteadypt.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/model/mtriggers.h"

namespace {

// Wraps a callback that returns the expected bytes of a value which is not described through a
// cell reference, such as an image index or a plain bool. The callback is run with the entity as
// its argument, so one field can serve many objects and the lambdas need no captures. The since
// number stays 0 unless the caller gives one, as loop does with 4.
RecordField P(std::function<QByteArray(MEntity&)> plain, int since = 0) {
    RecordField field;
    field.kind = RecordField::Plain;
    field.plain = std::move(plain);
    field.since = since;
    return field;
}

// The cast is unchecked, so the entity must really be an MAcquisition; with anything else the
// behaviour is undefined. That holds as long as AcquisitionPart is put into the records of
// acquisition classes alone.
MAcquisition& Acq(MEntity& e) {
    return static_cast<MAcquisition&>(e);
}

// Counterpart of Acq for operations, with the same unchecked downcast: OperationPart must not end
// up in the record of a class that does not derive from MOperation.
MOperation& Op(MEntity& e) {
    return static_cast<MOperation&>(e);
}

// Leading part of every acquisition's record. The sequence is the layout, so a new field belongs
// at the end with a higher number, and the V entry has to rise with it. Here the numbers run from
// 1 for points to 4 for loop, matching V(4). The image index and loop go through P with an
// explicit Int32 and Bool, which also fixes their width in the expected bytes.
RecordPart AcquisitionPart() {
    return {V(4),
            P([](MEntity& e) { return ByteBuilder().Int32(Acq(e).GetImageIndex()).Bytes(); }),
            C(Cell(&MAcquisition::samplesPerPt)),
            C(Cell(&MAcquisition::delayBeforeMeas)),
            C(Cell(&MAcquisition::sampleRate)),
            C(Cell(&MAcquisition::startTrigger)),
            C(Cell(&MAcquisition::stopTrigger)),
            C(Cell(&MAcquisition::points), 1),
            C(Cell(&MAcquisition::pauseAtBeamBreak), 2),
            C(Cell(&MAcquisition::stableRecovery), 3),
            P([](MEntity& e) { return ByteBuilder().Bool(Acq(e).loop).Bytes(); }, 4)};
}

// Leading part of every operation's record, the counterpart of AcquisitionPart. The numbers climb
// from 1 for the frames and the probe name to 6 for the three shank cells, and V(6) matches the
// highest. Probe name and probe radius are read straight from the operation through P, as a String
// and a Double, while the neighbouring values use cell references.
RecordPart OperationPart() {
    return {V(6),
            P([](MEntity& e) { return ByteBuilder().Int32(Op(e).GetImageIndex()).Bytes(); }),
            P([](MEntity& e) { return ByteBuilder().Int32(Op(e).GetFitGeometryKind()).Bytes(); }),
            O(Embedded(&MOperation::referenceFrame), 1),
            O(Embedded(&MOperation::measuredFrame), 1),
            O(Embedded(&MOperation::offsetFrame), 1),
            P([](MEntity& e) { return ByteBuilder().String(Op(e).probeName).Bytes(); }, 1),
            C(Cell(&MOperation::framesToSend), 2),
            P([](MEntity& e) { return ByteBuilder().Double(Op(e).probeRadius).Bytes(); }, 3),
            C(Cell(&MOperation::lockRadius), 4),
            C(Cell(&MOperation::lockedRadius), 4),
            C(Cell(&MOperation::patchShift), 5),
            C(Cell(&MOperation::useShank), 6),
            C(Cell(&MOperation::overrideShankRad), 6),
            C(Cell(&MOperation::shankRadius), 6)};
}

// Second part of the records in the single point family. The cells named through T come from the
// point class, while points and sampleOnController are members of MAcquisition. The numbering goes
// from unnumbered entries straight to 2, so no field here is tied to version 1. The points cell
// also occurs in AcquisitionPart, so a record built from both holds it twice.
template <class T> RecordPart SinglePtPart() {
    return {V(4),
            CV0(Cell(&MAcquisition::points)),
            C(Cell(&T::ppmTolerance)),
            C(Cell(&T::frontBack)),
            C(Cell(&MAcquisition::sampleOnController), 2),
            C(Cell(&T::autoOutlierRejection), 3),
            C(Cell(&T::autoOutlierThreshold), 3),
            C(Cell(&T::sendFtBkPointsAs), 4)};
}

// Same opening as SinglePtPart up to sampleOnController, after which the two layouts part: the
// stable space and time take number 3 here, which pushes outlier rejection to 4 and the front/back
// sending mode to 5. The two parts therefore cannot be swapped or merged, even though many cell
// names agree.
RecordPart StablePtPart() {
    return {V(7),
            CV0(Cell(&MAcquisition::points)),
            C(Cell(&MStablePt::ppmTolerance)),
            C(Cell(&MStablePt::frontBack)),
            C(Cell(&MAcquisition::sampleOnController), 2),
            C(Cell(&MStablePt::stableSpace), 3),
            C(Cell(&MStablePt::stableTime), 3),
            C(Cell(&MStablePt::autoOutlierRejection), 4),
            C(Cell(&MStablePt::autoOutlierThreshold), 4),
            C(Cell(&MStablePt::sendFtBkPointsAs), 5),
            C(Cell(&MStablePt::measureWhenBeamFound), 6),
            C(Cell(&MStablePt::minMoveFromPrevPt), 7)};
}

// Common stretch of the two steady point records. It leaves out stableIterations because the
// classes keep that cell in different places: MSteadyPt appends it directly to this part,
// MMeasTimeSteadyPt has it in a later part behind the measure time. The version is passed in since
// the caller decides what follows.
RecordPart SteadyCells(BYTE version) {
    return {V(version),
            C(Cell(&MSteadyPt::rmsRequirement)),
            C(Cell(&MSteadyPt::retries)),
            C(Cell(&MSteadyPt::secBetweenRetries)),
            C(Cell(&MAcquisition::sampleOnController)),
            C(Cell(&MSteadyPt::measureWhenBeamFound)),
            C(Cell(&MSteadyPt::measureWhenBeamFound))};
}

// Here the V entry closes the part instead of opening it, so the object and both cells come first;
// moving it to the front to match the other parts would describe a different layout. The override
// flag and the radius are already in OperationPart under number 6, so a shank operation's record
// names them twice.
RecordPart ShankPart() {
    return {O(Embedded(&MOperation::shankPoint)), C(Cell(&MOperation::overrideShankRad)),
            C(Cell(&MOperation::shankRadius)), V(0)};
}

// Second part of the geometry makers' records, placed between OperationPart and the profile. The
// two oldest entries carry no number, the four dialog and output switches share 1, the rejection
// tolerance has 2 and the projection plane 3. All the members belong to MOperation, which is why
// one part can serve every maker.
RecordPart MakeGeomPart() {
    return {V(3),
            C(Cell(&MOperation::sendMeasuredPoints)),
            C(Cell(&MOperation::fitProfileButton)),
            C(Cell(&MOperation::showFitDialog), 1),
            C(Cell(&MOperation::makeCardinalPts), 1),
            C(Cell(&MOperation::makeGeometry), 1),
            C(Cell(&MOperation::makeOffsetPts), 1),
            C(Cell(&MOperation::rmsRejectionTol), 2),
            O(Embedded(&MOperation::projectionPlane), 3)};
}

// Cells listed under derivedOnCopy for the classes that add a measure time, except MHiddenPt,
// which writes out its own shorter list. They are members of MAcquisition, so they still appear in
// the record through the shared parts.
QList<CellRef> MeasureTimeDerived() {
    return {Cell(&MAcquisition::samplesPerPt), Cell(&MAcquisition::sampleRate),
            Cell(&MAcquisition::sampleOnController)};
}

// The operation's cells its own assignment does not copy; the classes
// that copy some of them say so in alsoCopied.
QList<CellRef> OperationNotCopied(const QList<CellRef>& alsoCopied = {}) {
    // Complete starting list of sixteen cells, from which the ones in alsoCopied are taken out. A
    // cell passed in alsoCopied that is missing here has no effect at all, so a new MOperation
    // cell that its assignment skips must be added to this list first.
    const QList<CellRef> all{
        Cell(&MOperation::showFitDialog),         Cell(&MOperation::makeCardinalPts),
        Cell(&MOperation::makeGeometry),          Cell(&MOperation::makeOffsetPts),
        Cell(&MOperation::sendMeasuredPoints),    Cell(&MOperation::bufferSize),
        Cell(&MOperation::rmsRejectionTol),       Cell(&MOperation::fitProfileButton),
        Cell(&MOperation::offsetFrameButton),     Cell(&MOperation::intersectionPlaneButton),
        Cell(&MOperation::projectionPlaneButton), Cell(&MOperation::shankPlaneButton),
        Cell(&MOperation::plane1Button),          Cell(&MOperation::plane2Button),
        Cell(&MOperation::plane3Button),          Cell(&MOperation::shiftPlaneButton)};
    // Compared on a probe object, since cell references are functions.
    MOperation probe;
    // Resolving a reference on the probe gives the address of a real member, and two references
    // name the same cell exactly when those addresses match. Both loops must use the same probe,
    // and the pointers are valid only while it lives, so they stay local to this function.
    QList<const MParam*> copied;
    for (const CellRef& ref : alsoCopied)
        copied << &ref(probe);
    // Filtering keeps the order of the full list. With bufferSize alone passed in, fifteen cells
    // remain; with the seven that GeometryMaker passes, nine remain: bufferSize and the eight
    // plane and frame buttons.
    QList<CellRef> notCopied;
    for (const CellRef& ref : all) {
        if (!copied.contains(&ref(probe)))
            notCopied << ref;
    }
    // What goes back are the references, not the addresses, so the result can be applied to other
    // operations after the probe is gone.
    return notCopied;
}

// The three frames that PlainOperation and GeometryMaker both start from. Classes that copy
// further objects append them to this list, so a frame removed here disappears from the
// expectations of every operation.
QList<EmbeddedRef> FramesCopied() {
    return {Embedded(&MOperation::referenceFrame), Embedded(&MOperation::measuredFrame),
            Embedded(&MOperation::offsetFrame)};
}

// Builds one entry per concrete acquisition. Each block uses its own local EntityClass, so a list
// that a class does not set stays at its default and nothing leaks over from the block before. A
// record is a list of parts that begins with base and then adds a part for each further level that
// stores something.
QList<EntityClass> BuildAcquisitions() {
    QList<EntityClass> classes;
    const RecordPart base = AcquisitionPart();
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MSinglePt);
        c.ownCells = {Cell(&MSinglePt::ppmTolerance), Cell(&MSinglePt::frontBack),
                      Cell(&MSinglePt::sendFtBkPointsAs), Cell(&MSinglePt::autoOutlierRejection),
                      Cell(&MSinglePt::autoOutlierThreshold)};
        // The record order differs from the own cell order: sendFtBkPointsAs is the third own cell
        // but the last recorded one, because it carries the highest number, 4. Neither list can be
        // derived from the other.
        c.record = {base, SinglePtPart<MSinglePt>()};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MMeasTimeSinglePt);
        c.ownCells = {Cell(&MMeasTimeSinglePt::measureTime)};
        // The part for the measure time names points once more under number 1, although base and
        // SinglePtPart already hold it. The repeated entry takes up its own place in the layout
        // and must not be dropped as a duplicate.
        c.record = {
            base,
            SinglePtPart<MSinglePt>(),
            {V(1), C(Cell(&MMeasTimeSinglePt::measureTime)), C(Cell(&MAcquisition::points), 1)}};
        c.derivedOnCopy = MeasureTimeDerived();
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MMeasTimeAutoCollimationPt);
        c.ownCells = {Cell(&MMeasTimeAutoCollimationPt::measureTime)};
        c.record = {base,
                    SinglePtPart<MSinglePt>(),
                    {V(0), C(Cell(&MMeasTimeAutoCollimationPt::measureTime))}};
        // Besides the three measure time cells, the front/back mode and the sending mode are
        // expected to be derived here, which makes five in all. Both belong to MSinglePt and
        // remain in the record through SinglePtPart.
        c.derivedOnCopy = MeasureTimeDerived() + QList<CellRef>{Cell(&MSinglePt::frontBack),
                                                                Cell(&MSinglePt::sendFtBkPointsAs)};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MTemporallySpacedSinglePts);
        c.ownCells = {Cell(&MTemporallySpacedSinglePts::timeBetweenPts)};
        // Spacing between points sits in a part of its own with its own V(0), so it can gain
        // versions without touching the single point part in front of it.
        c.record = {base,
                    SinglePtPart<MSinglePt>(),
                    {V(0), C(Cell(&MTemporallySpacedSinglePts::timeBetweenPts))}};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MMeasTimeTemporallySpacedSinglePts);
        c.ownCells = {Cell(&MMeasTimeTemporallySpacedSinglePts::measureTime)};
        // Four parts mirror four levels: acquisition, single point, temporal spacing, measure
        // time. The spacing cell is named through MTemporallySpacedSinglePts and is missing from
        // ownCells, which lists just what this class adds itself.
        c.record = {base,
                    SinglePtPart<MSinglePt>(),
                    {V(0), C(Cell(&MTemporallySpacedSinglePts::timeBetweenPts))},
                    {V(0), C(Cell(&MMeasTimeTemporallySpacedSinglePts::measureTime))}};
        c.derivedOnCopy = MeasureTimeDerived();
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MHiddenPt);
        c.ownCells = {Cell(&MHiddenPt::bToMeasPoint), Cell(&MHiddenPt::planarOffset),
                      Cell(&MHiddenPt::radialOffset), Cell(&MHiddenPt::measureTime),
                      Cell(&MHiddenPt::sendMeasuredPts)};
        // The first three cells are unnumbered, while the measure time and the switch for sending
        // measured points came in under number 1. All five follow the own cell order, so a further
        // cell should go to the end of both lists.
        c.record = {base,
                    SinglePtPart<MSinglePt>(),
                    {V(1), C(Cell(&MHiddenPt::bToMeasPoint)), C(Cell(&MHiddenPt::planarOffset)),
                     C(Cell(&MHiddenPt::radialOffset)), C(Cell(&MHiddenPt::measureTime), 1),
                     C(Cell(&MHiddenPt::sendMeasuredPts), 1)}};
        // Shorter than MeasureTimeDerived: sampleOnController is left out, so for this class it is
        // not among the cells expected to be derived. Replacing the list by the helper would
        // change the expectation.
        c.derivedOnCopy = {Cell(&MAcquisition::samplesPerPt), Cell(&MAcquisition::sampleRate)};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MStablePt);
        // Stable time precedes stable space here, but StablePtPart records space before time. Both
        // orders are checked facts of their own, one of the declaration and one of the record, so
        // aligning them would break one of the two.
        c.ownCells = {
            Cell(&MStablePt::ppmTolerance),         Cell(&MStablePt::frontBack),
            Cell(&MStablePt::sendFtBkPointsAs),     Cell(&MStablePt::stableTime),
            Cell(&MStablePt::stableSpace),          Cell(&MStablePt::minMoveFromPrevPt),
            Cell(&MStablePt::autoOutlierRejection), Cell(&MStablePt::autoOutlierThreshold),
            Cell(&MStablePt::measureWhenBeamFound)};
        c.record = {base, StablePtPart()};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MMeasTimeStablePt);
        c.ownCells = {Cell(&MMeasTimeStablePt::measureTime)};
        // The measure time follows the whole stable point part, so number 7 in that part and V(0)
        // in this one count independently of each other.
        c.record = {base, StablePtPart(), {V(0), C(Cell(&MMeasTimeStablePt::measureTime))}};
        c.derivedOnCopy = MeasureTimeDerived();
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MSteadyPt);
        c.ownCells = {Cell(&MSteadyPt::rmsRequirement), Cell(&MSteadyPt::retries),
                      Cell(&MSteadyPt::secBetweenRetries), Cell(&MSteadyPt::measureWhenBeamFound),
                      Cell(&MSteadyPt::stableIterations)};
        // SteadyCells returns a fresh list by value, so appending stableIterations changes this
        // local copy and leaves the layout used by MMeasTimeSteadyPt alone. The number 1 on the
        // appended cell fits the version passed in.
        RecordPart steady = SteadyCells(1);
        steady << C(Cell(&MSteadyPt::stableIterations), 1);
        c.record = {base, steady};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MMeasTimeSteadyPt);
        c.ownCells = {Cell(&MMeasTimeSteadyPt::measureTime)};
        // With a measure time the iteration count moves out of the steady part: it comes after
        // measureTime in the last part, under that part's own number 1. Reusing the extended list
        // from MSteadyPt would put it one part too early.
        c.record = {base,
                    SteadyCells(1),
                    {V(1), C(Cell(&MMeasTimeSteadyPt::measureTime)),
                     C(Cell(&MSteadyPt::stableIterations), 1)}};
        c.derivedOnCopy = MeasureTimeDerived();
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MSpatialScan);
        c.ownCells = {Cell(&MSpatialScan::increment)};
        c.record = {base, {V(0), C(Cell(&MSpatialScan::increment))}};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MTemporalScan);
        // The class adds no cells, yet its record still has a part of its own that consists of the
        // V entry alone. Leaving the part out would make the expected record shorter than the
        // layout described here.
        c.record = {base, {V(0)}};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MCrossSection);
        c.ownCells = {Cell(&MCrossSection::samplingIncrement),
                      Cell(&MCrossSection::workingFrameAxis), Cell(&MCrossSection::axisCrossValue),
                      Cell(&MCrossSection::useClosestPoint)};
        // The own part follows the declaration order, with useClosestPoint as the one later
        // addition under number 1.
        c.record = {base,
                    {V(1), C(Cell(&MCrossSection::samplingIncrement)),
                     C(Cell(&MCrossSection::workingFrameAxis)),
                     C(Cell(&MCrossSection::axisCrossValue)),
                     C(Cell(&MCrossSection::useClosestPoint), 1)}};
        classes << c;
    }
    // Kept outside the blocks because MAutoSphere stores the same part between base and its own
    // cells. A change here therefore alters two records at once.
    const RecordPart autoGeom{V(0), C(Cell(&MAutoGeom::spatialIncrement)),
                              C(Cell(&MAutoGeom::fitThreshold))};
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MAutoGeom);
        c.ownCells = {Cell(&MAutoGeom::spatialIncrement), Cell(&MAutoGeom::fitThreshold)};
        c.record = {base, autoGeom};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MAutoSphere);
        // Only the two sphere cells are listed; the increment and the threshold belong to
        // MAutoGeom and reach this class's record through the shared part.
        c.ownCells = {Cell(&MAutoSphere::lockRadius), Cell(&MAutoSphere::lockRadValue)};
        c.record = {base,
                    autoGeom,
                    {V(0), C(Cell(&MAutoSphere::lockRadius)), C(Cell(&MAutoSphere::lockRadValue))}};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MGeomTrigger);
        c.ownCells = {Cell(&MGeomTrigger::samplingIncrement),
                      Cell(&MGeomTrigger::geometryTriggersButton)};
        // The trigger object is a member of MAcquisition, so it is recorded and copied here
        // without being listed in ownObjects. The button is the opposite case: an own cell that
        // appears neither in the record nor among what a copy carries.
        c.record = {base,
                    {V(0), C(Cell(&MGeomTrigger::samplingIncrement)),
                     O(Embedded(&MAcquisition::geometryTrigger))}};
        c.notCopied = {Cell(&MGeomTrigger::geometryTriggersButton)};
        c.copiedObjects = {Embedded(&MAcquisition::geometryTrigger)};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MHighPoint);
        c.ownCells = {Cell(&MHighPoint::samplingIncrement), Cell(&MHighPoint::workingFrameAxis),
                      Cell(&MHighPoint::pointType), Cell(&MHighPoint::allowReset),
                      Cell(&MHighPoint::resetDistance)};
        // V(2) goes with two cells numbered 2 and none numbered 1, so the numbers in a part need
        // not be contiguous. What matters is that allowReset and resetDistance stay behind the
        // unnumbered cells.
        c.record = {base,
                    {V(2), C(Cell(&MHighPoint::samplingIncrement)),
                     C(Cell(&MHighPoint::workingFrameAxis)), C(Cell(&MHighPoint::pointType)),
                     C(Cell(&MHighPoint::allowReset), 2), C(Cell(&MHighPoint::resetDistance), 2)}};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MEdgePoints);
        c.ownCells = {Cell(&MEdgePoints::stableTime), Cell(&MEdgePoints::stableSpace),
                      Cell(&MEdgePoints::edgePlaneButton)};
        // The edge points are an own object and are carried by a copy, but they have no entry in
        // the record below. Copying and recording are described separately for this reason.
        c.ownObjects = {Embedded(&MEdgePoints::edgePoints)};
        // The projection plane stands before the V entry, unlike in the scans, where the objects
        // follow it. Stable space again comes before stable time, the reverse of ownCells, and
        // edgePlaneButton is recorded, which the buttons of the scan classes are not.
        c.record = {base,
                    {O(Embedded(&MAcquisition::projectionPlane)), V(0),
                     C(Cell(&MEdgePoints::stableSpace)), C(Cell(&MEdgePoints::stableTime)),
                     C(Cell(&MEdgePoints::edgePlaneButton))}};
        c.copiedObjects = {Embedded(&MAcquisition::projectionPlane),
                           Embedded(&MEdgePoints::edgePoints)};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MExternalTrigger);
        c.ownCells = {Cell(&MExternalTrigger::clockSource),
                      Cell(&MExternalTrigger::startStopActiveLevel),
                      Cell(&MExternalTrigger::startStopSource),
                      Cell(&MExternalTrigger::clockTransmission),
                      Cell(&MExternalTrigger::minimalTimeDelay),
                      Cell(&MExternalTrigger::internalSourceMeasFreq),
                      Cell(&MExternalTrigger::packetRate),
                      Cell(&MExternalTrigger::noBuffering)};
        // As with the edge points, the projection plane precedes the V entry. The first five cells
        // are unnumbered and the last three were added one per version: measuring frequency 1,
        // packet rate 2, noBuffering 3. The plane is part of the record but is not listed under
        // copiedObjects.
        c.record = {base,
                    {O(Embedded(&MAcquisition::projectionPlane)), V(3),
                     C(Cell(&MExternalTrigger::clockSource)),
                     C(Cell(&MExternalTrigger::startStopActiveLevel)),
                     C(Cell(&MExternalTrigger::startStopSource)),
                     C(Cell(&MExternalTrigger::clockTransmission)),
                     C(Cell(&MExternalTrigger::minimalTimeDelay)),
                     C(Cell(&MExternalTrigger::internalSourceMeasFreq), 1),
                     C(Cell(&MExternalTrigger::packetRate), 2),
                     C(Cell(&MExternalTrigger::noBuffering), 3)}};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MTouchTrigger);
        // Nothing but the projection plane and the V entry, in that order. The plane is inherited
        // from MAcquisition, so ownCells and ownObjects both stay empty.
        c.record = {base, {O(Embedded(&MAcquisition::projectionPlane)), V(0)}};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MAreaScan);
        c.ownCells = {Cell(&MAreaScan::accuracy),
                      Cell(&MAreaScan::separateCloudsPerRegion),
                      Cell(&MAreaScan::checkSetRegionsButton),
                      Cell(&MAreaScan::measurePPtDistancesButton),
                      Cell(&MAreaScan::addPerimeterPtsButton),
                      Cell(&MAreaScan::addPerimeterPerimsButton),
                      Cell(&MAreaScan::minDistance),
                      Cell(&MAreaScan::maxDistance),
                      Cell(&MAreaScan::aoiFilter),
                      Cell(&MAreaScan::signalFilter)};
        // The scan regions sit in the middle of the cells because they were placed by number:
        // regions 1, both distances 2, aoiFilter 3, signalFilter 4. The four buttons are own cells
        // without stored state here, so they are missing from the record and listed under
        // notCopied.
        c.record = {base,
                    {V(4), C(Cell(&MAreaScan::accuracy)),
                     C(Cell(&MAreaScan::separateCloudsPerRegion)),
                     O(Embedded(&MAcquisition::scanRegions), 1),
                     C(Cell(&MAreaScan::minDistance), 2), C(Cell(&MAreaScan::maxDistance), 2),
                     C(Cell(&MAreaScan::aoiFilter), 3), C(Cell(&MAreaScan::signalFilter), 4)}};
        c.notCopied = {
            Cell(&MAreaScan::checkSetRegionsButton), Cell(&MAreaScan::measurePPtDistancesButton),
            Cell(&MAreaScan::addPerimeterPtsButton), Cell(&MAreaScan::addPerimeterPerimsButton)};
        c.copiedObjects = {Embedded(&MAcquisition::scanRegions)};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MAreaScanL);
        c.ownCells = {Cell(&MAreaScanL::accuracy),
                      Cell(&MAreaScanL::separateCloudsPerRegion),
                      Cell(&MAreaScanL::checkSetRegionsButton),
                      Cell(&MAreaScanL::measurePPtDistancesButton),
                      Cell(&MAreaScanL::addPerimeterPtsButton),
                      Cell(&MAreaScanL::addPerimeterPerimsButton),
                      Cell(&MAreaScanL::minDistance),
                      Cell(&MAreaScanL::maxDistance)};
        // Same layout as MAreaScan up to number 2, where it ends: this class has neither of the
        // two filters. Its cells are named through MAreaScanL because it declares its own, so the
        // two entries must be maintained separately.
        c.record = {base,
                    {V(2), C(Cell(&MAreaScanL::accuracy)),
                     C(Cell(&MAreaScanL::separateCloudsPerRegion)),
                     O(Embedded(&MAcquisition::scanRegions), 1),
                     C(Cell(&MAreaScanL::minDistance), 2), C(Cell(&MAreaScanL::maxDistance), 2)}};
        c.notCopied = {
            Cell(&MAreaScanL::checkSetRegionsButton), Cell(&MAreaScanL::measurePPtDistancesButton),
            Cell(&MAreaScanL::addPerimeterPtsButton), Cell(&MAreaScanL::addPerimeterPerimsButton)};
        c.copiedObjects = {Embedded(&MAcquisition::scanRegions)};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MLineScan);
        c.ownCells = {Cell(&MLineScan::accuracy),
                      Cell(&MLineScan::separateCloudsPerLine),
                      Cell(&MLineScan::checkSetLinesButton),
                      Cell(&MLineScan::measureLPtDistancesButton),
                      Cell(&MLineScan::addLinePtsButton),
                      Cell(&MLineScan::addLinePerimsButton),
                      Cell(&MLineScan::minDistance),
                      Cell(&MLineScan::maxDistance)};
        // Polylines take the place that regions have in the area scans, but without a number; the
        // two distances follow under 1 instead of 2. The area scan part cannot be reused for this
        // reason.
        c.record = {base,
                    {V(1), C(Cell(&MLineScan::accuracy)),
                     C(Cell(&MLineScan::separateCloudsPerLine)),
                     O(Embedded(&MAcquisition::scanPolyLines)), C(Cell(&MLineScan::minDistance), 1),
                     C(Cell(&MLineScan::maxDistance), 1)}};
        c.notCopied = {Cell(&MLineScan::checkSetLinesButton),
                       Cell(&MLineScan::measureLPtDistancesButton),
                       Cell(&MLineScan::addLinePtsButton), Cell(&MLineScan::addLinePerimsButton)};
        c.copiedObjects = {Embedded(&MAcquisition::scanPolyLines)};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MRingScan);
        c.ownCells = {Cell(&MRingScan::accuracy),         Cell(&MRingScan::lineToLineDist),
                      Cell(&MRingScan::pointToPointDist), Cell(&MRingScan::refDistance),
                      Cell(&MRingScan::maxZenith),        Cell(&MRingScan::minZenith),
                      Cell(&MRingScan::minDistance),      Cell(&MRingScan::maxDistance)};
        // refDistance is the fourth own cell but closes the record, since it carries number 2 and
        // goes behind the distances with number 1. The maximum zenith comes before the minimum,
        // whereas for the distances the minimum is first.
        c.record = {base,
                    {V(2), C(Cell(&MRingScan::accuracy)), C(Cell(&MRingScan::lineToLineDist)),
                     C(Cell(&MRingScan::pointToPointDist)), C(Cell(&MRingScan::maxZenith)),
                     C(Cell(&MRingScan::minZenith)), C(Cell(&MRingScan::minDistance), 1),
                     C(Cell(&MRingScan::maxDistance), 1), C(Cell(&MRingScan::refDistance), 2)}};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MPatchScan);
        c.ownCells = {
            Cell(&MPatchScan::accuracy),          Cell(&MPatchScan::patchSize),
            Cell(&MPatchScan::patchAngle),        Cell(&MPatchScan::separateCloudsPerPatch),
            Cell(&MPatchScan::addPatchPtsButton), Cell(&MPatchScan::viewPatchesButton),
            Cell(&MPatchScan::minDistance),       Cell(&MPatchScan::maxDistance),
            Cell(&MPatchScan::aoiFilter),         Cell(&MPatchScan::signalFilter)};
        // Distances and filters are unnumbered in this class, although the area scan gives them 2,
        // 3 and 4: the numbers count within one class's part and mean nothing across classes.
        // Separate clouds came with 1 and the patch angle with 2, so both are at the end despite
        // their earlier place in ownCells.
        c.record = {base,
                    {V(2), C(Cell(&MPatchScan::accuracy)), C(Cell(&MPatchScan::patchSize)),
                     O(Embedded(&MAcquisition::scanRegions)), C(Cell(&MPatchScan::minDistance)),
                     C(Cell(&MPatchScan::maxDistance)), C(Cell(&MPatchScan::aoiFilter)),
                     C(Cell(&MPatchScan::signalFilter)),
                     C(Cell(&MPatchScan::separateCloudsPerPatch), 1),
                     C(Cell(&MPatchScan::patchAngle), 2)}};
        c.notCopied = {Cell(&MPatchScan::addPatchPtsButton), Cell(&MPatchScan::viewPatchesButton)};
        c.copiedObjects = {Embedded(&MAcquisition::scanRegions)};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MPatchScanL);
        c.ownCells = {
            Cell(&MPatchScanL::accuracy),          Cell(&MPatchScanL::patchSize),
            Cell(&MPatchScanL::patchAngle),        Cell(&MPatchScanL::separateCloudsPerPatch),
            Cell(&MPatchScanL::addPatchPtsButton), Cell(&MPatchScanL::viewPatchesButton),
            Cell(&MPatchScanL::minDistance),       Cell(&MPatchScanL::maxDistance)};
        // Differs from MPatchScan by the two missing filters, with the later additions under the
        // same numbers 1 and 2. Since the filters are unnumbered there, leaving them out shifts
        // everything that follows rather than cutting off a tail.
        c.record = {base,
                    {V(2), C(Cell(&MPatchScanL::accuracy)), C(Cell(&MPatchScanL::patchSize)),
                     O(Embedded(&MAcquisition::scanRegions)), C(Cell(&MPatchScanL::minDistance)),
                     C(Cell(&MPatchScanL::maxDistance)),
                     C(Cell(&MPatchScanL::separateCloudsPerPatch), 1),
                     C(Cell(&MPatchScanL::patchAngle), 2)}};
        c.notCopied = {Cell(&MPatchScanL::addPatchPtsButton),
                       Cell(&MPatchScanL::viewPatchesButton)};
        c.copiedObjects = {Embedded(&MAcquisition::scanRegions)};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MNovaScan);
        c.ownCells = {Cell(&MNovaScan::memoryType),
                      Cell(&MNovaScan::horizontalResolution),
                      Cell(&MNovaScan::verticalResolution),
                      Cell(&MNovaScan::scanMode),
                      Cell(&MNovaScan::scanType),
                      Cell(&MNovaScan::scanRate),
                      Cell(&MNovaScan::separateCloudsPerRegion),
                      Cell(&MNovaScan::addPerimeterPtsButton),
                      Cell(&MNovaScan::addPerimeterPerimsButton),
                      Cell(&MNovaScan::minDistance),
                      Cell(&MNovaScan::maxDistance),
                      Cell(&MNovaScan::showRegionsButton)};
        // The record order is far from the declaration order: scanType leads, and the two
        // resolutions come last after the distances. V(1) stands without a single numbered entry,
        // so the version alone does not show that a field was added.
        c.record = {base,
                    {V(1), C(Cell(&MNovaScan::scanType)), C(Cell(&MNovaScan::memoryType)),
                     C(Cell(&MNovaScan::scanMode)), C(Cell(&MNovaScan::scanRate)),
                     C(Cell(&MNovaScan::separateCloudsPerRegion)),
                     O(Embedded(&MAcquisition::scanRegions)), C(Cell(&MNovaScan::minDistance)),
                     C(Cell(&MNovaScan::maxDistance)), C(Cell(&MNovaScan::horizontalResolution)),
                     C(Cell(&MNovaScan::verticalResolution))}};
        c.notCopied = {Cell(&MNovaScan::addPerimeterPtsButton),
                       Cell(&MNovaScan::addPerimeterPerimsButton),
                       Cell(&MNovaScan::showRegionsButton)};
        c.copiedObjects = {Embedded(&MAcquisition::scanRegions)};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MGenericLineScannerScan);
        c.ownCells = {Cell(&MGenericLineScannerScan::noSettings)};
        // noSettings is an ordinary cell despite its name, so it is recorded and expected to be
        // copied like the others.
        c.record = {base, {V(0), C(Cell(&MGenericLineScannerScan::noSettings))}};
        classes << c;
    }
    {
        EntityClass c;
        c.runtimeClass = RUNTIME_CLASS(MPerimeterScan);
        c.ownCells = {Cell(&MPerimeterScan::accuracy),
                      Cell(&MPerimeterScan::lineSpacing),
                      Cell(&MPerimeterScan::pointSpacing),
                      Cell(&MPerimeterScan::addPerimeterPtsButton),
                      Cell(&MPerimeterScan::addPerimeterPerimsButton),
                      Cell(&MPerimeterScan::lineLength),
                      Cell(&MPerimeterScan::gridRotation),
                      Cell(&MPerimeterScan::serpentineMode),
                      Cell(&MPerimeterScan::breakGroupsByScanlines),
                      Cell(&MPerimeterScan::showScanlinesInVX),
                      Cell(&MPerimeterScan::showRegionsButton)};
        // The regions come directly after accuracy, before the spacings. All entries are
        // unnumbered although the part has V(1), as with MNovaScan. Of the eleven own cells, the
        // eight settings are recorded and the three buttons are not.
        c.record = {base,
                    {V(1), C(Cell(&MPerimeterScan::accuracy)),
                     O(Embedded(&MAcquisition::scanRegions)), C(Cell(&MPerimeterScan::lineSpacing)),
                     C(Cell(&MPerimeterScan::pointSpacing)), C(Cell(&MPerimeterScan::lineLength)),
                     C(Cell(&MPerimeterScan::gridRotation)),
                     C(Cell(&MPerimeterScan::serpentineMode)),
                     C(Cell(&MPerimeterScan::breakGroupsByScanlines)),
                     C(Cell(&MPerimeterScan::showScanlinesInVX))}};
        c.notCopied = {Cell(&MPerimeterScan::addPerimeterPtsButton),
                       Cell(&MPerimeterScan::addPerimeterPerimsButton),
                       Cell(&MPerimeterScan::showRegionsButton)};
        c.copiedObjects = {Embedded(&MAcquisition::scanRegions)};
        classes << c;
    }
    return classes;
}

// Baseline for the operations that are not geometry makers: the shared record part, the frames as
// copied objects and the full list of sixteen uncopied cells. Callers then append to the record
// and to copiedObjects, or replace notCopied, so OperationPart always stays first.
EntityClass PlainOperation(const CRuntimeClass* runtimeClass) {
    EntityClass c;
    c.runtimeClass = runtimeClass;
    c.record = {OperationPart()};
    c.notCopied = OperationNotCopied();
    c.copiedObjects = FramesCopied();
    return c;
}

// Describes a geometry maker from a pointer to its profile member. Maker and Profile are both
// deduced from that pointer, so the profile has to be declared in the maker class itself; for an
// inherited member the deduction would yield the base class, and ThisClass() would be asked of the
// wrong type.
template <class Maker, class Profile>
EntityClass GeometryMaker(Profile Maker::*profile, bool copiesProjectionPlane) {
    EntityClass c;
    c.runtimeClass = Maker::ThisClass();
    c.ownObjects = {Embedded(profile)};
    // The profile forms the last part on its own, without a V entry beside it. BuildOperations
    // relies on this position when it strips the profile for MMakeGeom.
    c.record = {OperationPart(), MakeGeomPart(), {O(Embedded(profile))}};
    // The seven cells named here are the ones from MakeGeomPart, so whatever cell that part
    // records is also expected to survive a copy. A cell added to the part needs a decision here
    // as well.
    c.notCopied =
        OperationNotCopied({Cell(&MOperation::sendMeasuredPoints), Cell(&MOperation::showFitDialog),
                            Cell(&MOperation::makeCardinalPts), Cell(&MOperation::makeGeometry),
                            Cell(&MOperation::makeOffsetPts), Cell(&MOperation::rmsRejectionTol),
                            Cell(&MOperation::fitProfileButton)});
    c.copiedObjects = FramesCopied() + QList<EmbeddedRef>{Embedded(profile)};
    // The plane is recorded for every maker through MakeGeomPart, but copied just for those that
    // pass true, which are the plane and circle makers and, for the moment, the template of
    // MMakeGeom.
    if (copiesProjectionPlane)
        c.copiedObjects << Embedded(&MOperation::projectionPlane);
    return c;
}

// Builds the operations in a fixed order, partly by chaining plain entries and partly in blocks
// that extend one. Keep the sequence when adding a class, because the chained statements and the
// blocks together determine its place in the list.
QList<EntityClass> BuildOperations() {
    QList<EntityClass> classes;
    classes << PlainOperation(RUNTIME_CLASS(MSendPoints))
            << PlainOperation(RUNTIME_CLASS(MSendUpdates));
    {
        EntityClass c = PlainOperation(RUNTIME_CLASS(MSendCloudPts));
        c.record << RecordPart{V(0), C(Cell(&MOperation::bufferSize))};
        // Replaces the list that PlainOperation filled in, since bufferSize is copied by this
        // class. The other fifteen cells stay uncopied.
        c.notCopied = OperationNotCopied({Cell(&MOperation::bufferSize)});
        classes << c;
    }
    classes << PlainOperation(RUNTIME_CLASS(MSendFrames))
            << PlainOperation(RUNTIME_CLASS(MSendFrameUpdates))
            << PlainOperation(RUNTIME_CLASS(MPoll));
    {
        EntityClass c = PlainOperation(RUNTIME_CLASS(MAutoProximity));
        // A part with the V entry alone, which sets this class apart from MPoll and the sending
        // operations above, whose records end after OperationPart.
        c.record << RecordPart{V(0)};
        classes << c;
    }
    {
        EntityClass c = PlainOperation(RUNTIME_CLASS(MSinglePointCircle));
        // Object first, V entry second, the same order the plane operations below use. The circle
        // is a member of MOperation, so it is added to copiedObjects but not to ownObjects.
        c.record << RecordPart{O(Embedded(&MOperation::singlePointCircle)), V(0)};
        c.copiedObjects << Embedded(&MOperation::singlePointCircle);
        classes << c;
    }
    {
        EntityClass c = PlainOperation(RUNTIME_CLASS(MPlaneProjectionPoints));
        c.record << RecordPart{O(Embedded(&MOperation::projectionPlane)), V(0)};
        c.copiedObjects << Embedded(&MOperation::projectionPlane);
        classes << c;
    }
    {
        EntityClass c = PlainOperation(RUNTIME_CLASS(MPlaneShiftPoints));
        c.ownCells = {Cell(&MPlaneShiftPoints::sendMeasuredPts)};
        // The V entry follows the plane and both cells. shiftValue belongs to MOperation and is
        // therefore recorded here without being an own cell; sendMeasuredPts is the one cell the
        // class declares itself.
        c.record << RecordPart{O(Embedded(&MOperation::shiftPlane)),
                               C(Cell(&MOperation::shiftValue)),
                               C(Cell(&MPlaneShiftPoints::sendMeasuredPts)), V(0)};
        c.copiedObjects << Embedded(&MOperation::shiftPlane);
        classes << c;
    }
    {
        EntityClass c = PlainOperation(RUNTIME_CLASS(M3PlanePoint));
        // The three planes are stored one after another with a single V entry behind them. Their
        // order is part of the layout, so plane1 to plane3 must not be rearranged.
        c.record << RecordPart{O(Embedded(&MOperation::plane1)), O(Embedded(&MOperation::plane2)),
                               O(Embedded(&MOperation::plane3)), V(0)};
        c.copiedObjects << Embedded(&MOperation::plane1) << Embedded(&MOperation::plane2)
                        << Embedded(&MOperation::plane3);
        classes << c;
    }
    {
        EntityClass c = PlainOperation(RUNTIME_CLASS(MShankPoints));
        c.record << ShankPart();
        // useShank is recorded in OperationPart, but in a copy it is expected to be derived rather
        // than taken over, for both shank operations.
        c.derivedOnCopy = {Cell(&MOperation::useShank)};
        c.copiedObjects << Embedded(&MOperation::shankPoint);
        classes << c;
    }
    {
        EntityClass c = PlainOperation(RUNTIME_CLASS(MShankPointsBottomSurface));
        // Adds two parts, the shank part with its own closing V(0) and then a further V(0) for
        // this class. The two entries belong to different levels, so they must not be collapsed
        // into one.
        c.record << ShankPart() << RecordPart{V(0)};
        c.derivedOnCopy = {Cell(&MOperation::useShank)};
        c.copiedObjects << Embedded(&MOperation::shankPoint);
        classes << c;
    }
    {
        // Starts from the plane maker and takes back what is specific to it. Own objects are
        // cleared, the trailing profile part is removed, and copiedObjects is reset to the frames,
        // which drops the profile and also the projection plane that the true argument added. What
        // remains is OperationPart, MakeGeomPart and the nine uncopied cells shared by all makers.
        EntityClass c = GeometryMaker(&MMakePlane::planeProfile, true);
        c.runtimeClass = RUNTIME_CLASS(MMakeGeom);
        c.ownObjects.clear();
        c.record.removeLast();
        c.copiedObjects = FramesCopied();
        classes << c;
    }
    classes << GeometryMaker(&MMakePlane::planeProfile, true)
            << GeometryMaker(&MMakeCircle::circleProfile, true)
            << GeometryMaker(&MMakeSphere::sphereProfile, false)
            << GeometryMaker(&MMakeCylinder::cylinderProfile, false)
            << GeometryMaker(&MMakeParaboloid::paraboloidProfile, false)
            << GeometryMaker(&MMakeLine::lineProfile, false);
    return classes;
}

} // namespace

// The list is built on the first call and then shared, so the returned reference stays valid until
// static destruction and repeated calls cost nothing. Initialisation of a local static is also
// guarded by the language against concurrent first calls.
const QList<EntityClass>& AcquisitionClasses() {
    static const QList<EntityClass> classes = BuildAcquisitions();
    return classes;
}

// Built on first use like the acquisitions. Here the delay matters more, since OperationNotCopied
// constructs MOperation objects while the list is being built; whatever that constructor needs has
// to be ready before the first call.
const QList<EntityClass>& OperationClasses() {
    static const QList<EntityClass> classes = BuildOperations();
    return classes;
}
