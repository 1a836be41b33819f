/*
 * Stands in for the instrument side of the link, so that code sending through VXTrackerLink can be
 * checked without an instrument. A test sets the public fields, runs the code and then reads
 * calls, reports, statusSends and the plain counters. Recorded overrides go through Record, which
 * stores the operation with the current names, then fill in their arguments and, where a test may
 * choose the result, return what Answer finds for the operation. Getters return the fields as they
 * stand and leave no entry. Setters and some sends change those same fields, so an entry shows the
 * names from before its own call took effect.
 */
#pragma once
// A recording instrument object: a VXInstBase (so its QuickSock can talk to
// the host emulator over loopback) that implements the instrument link. Each
// call of the link is recorded with its arguments and the names at the call;
// answers come from what the test sets. After a sent point the target name
// counts up unless the site flag is set, as the instrument does.
#include "support/kestrane/hostform.h"
#include "ulvo/hostlink/packets_link.h"
#include "ulvo/hostlink/packets_toolbar.h"
#include "ulvo/hostlink/vxinstbase.h"
#include "ulvo/stringhelper.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "ulvo/vectorarray.h"
#include "ulvo/weatherman.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/results/dmslog.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TkrData;

// One SendInstReport call; lines sent through SendInstReportLines are found in calls only.
struct InstReport {
    QString title;
    QString subtitle;
    QStringList lines;
};

// The status record as it was when sent.
struct StatusSent {
    // SendTrackerStatus fills this record by position, so the fields must keep the order of its
    // initialiser list.
    int trafficLight = 0;
    bool measureStopped = false;
    bool beamLocked = false;
    bool levelCompensation = false;
    double rms = 0.0;
    int rmsState = 0;
    double battery1 = 0.0;
    double battery2 = 0.0;
    QList<bool> flags;
    bool error = false;
    QString errorText;
};

// One record type serves all the recorded operations, so a field an operation has no use for keeps
// its default, and several fields hold a different argument from one operation to the next. Look
// at the override that made the entry before relying on them.
struct TrackerCall {
    QString op;
    // The names when the call came.
    QString target;
    QString group;
    QString startPoint;
    Vector polar;
    Transform frame;
    float radial = 0.0f;
    float planar = 0.0f;
    double rms = 0.0;
    int rejected = 0;
    QString groupSuffix;
    // Also holds the name handed to SendAutoMeasuredPoint or MeasureWithProfile.
    QString note;
    QString extraNote;
    QStringList notes;
    // Also the flag of the notifications (measuring, homing) and of the scanner calls
    // (advanceGroup).
    bool site = false;
    // For an array send, whether it had both rotation and frames; for a frame scan, its offsets
    // flag.
    bool probing = false;
    bool description = false;
    bool blast = false;
    // Also the probe model of a measured frame and the code of InspectionNavigation.
    int kind = 0;
    // Elements of an array argument; host-form positions as plain vectors.
    int count = 0;
    // SendGeomLine puts its two ends here and leaves count at 0.
    VectorArray points;
};

class RecordingTracker : public VXInstBase, public VXTrackerLink {
public:
    // Recording off: the calls are answered and counted only and the names
    // stay as they are (benchmarks).
    bool recording = true;
    // Only the overrides that branch on recording stay out of this list when it is off; the
    // others, such as the status, notification and proximity calls, add their entry either way.
    QList<TrackerCall> calls;
    // Rises only in place of an entry, while recording is off; with recording on, the number of
    // calls is calls.size().
    int callCount = 0;
    // Answers by operation name; true when not set.
    QHash<QString, bool> answers;

    QString collection = QStringLiteral("Part A");
    QString group = QStringLiteral("G1");
    QString altGroup;
    QString target = QStringLiteral("p1");
    QString startPoint;
    int trackerType = 5;
    int significantDigits = 4;
    Transform tkrToWorking;
    bool sendMeasWithUpdate = false;
    bool positionCheck = false;
    Vector positionReference;
    double positionTolerance = 0.0;
    int positionCheckCount = 0;
    bool autoProximityHit = false;
    QString autoProximityName = QStringLiteral("feature");

    QList<InstReport> reports;
    int attributesSent = 0;
    int interactionMode = 0;

    VXIRCStatusTracker status;
    QList<StatusSent> statusSends;
    // Set by the test when the instrument holds check logs.
    std::unique_ptr<DMSLog> dmsLog;
    bool checkLogOn = false;
    Transform tkrToWorld;
    bool stopRequested = false;
    bool measuringBatch = false;
    QString workingDirectory = QStringLiteral("/work/host");

    QStringList Ops() const {
        QStringList ops;
        for (const TrackerCall& call : calls)
            ops << call.op;
        return ops;
    }
    // Returns copies in call order, so the result stays valid when later calls make the list grow.
    QList<TrackerCall> CallsOf(const QString& op) const {
        QList<TrackerCall> found;
        for (const TrackerCall& call : calls)
            if (call.op == op)
                found << call;
        return found;
    }

    void SendInstReport(const QString& title, const QString& subtitle,
                        const QStringList& lines) override {
        reports.append({title, subtitle, lines});
        Record(QStringLiteral("SendInstReport")).notes = lines;
    }
    void SendTrackerAttributes() override { ++attributesSent; }
    // Signs on as the instrument does, so the host counts it ready.
    void OnSignOnAcknowledged(CObject*) override {
        VXIPFlags flags;
        flags.flag1 = 5;
        flags.flag2 = 1;
        // Goes out through the base's QuickSock and leaves no entry in calls.
        GetQuickSock()->SendPacket(flags);
    }
    int GetVXInteractionMode() override { return interactionMode; }

    QString GetCollectionName() override { return collection; }
    QString GetGroupName() override { return group; }
    void SetGroupName(const QString& name) override { group = name; }
    QString GetAltGroupName() override { return altGroup; }
    QString GetTargetName() override { return target; }
    void SetTargetName(const QString& name) override {
        // Setting the target also moves the start point to it, while SetStartPointName leaves the
        // target alone. The counting up in SendMeasurement changes the target only: after
        // SetTargetName("p1") and an accepted point, startPoint is still "p1".
        target = name;
        startPoint = name;
    }
    QString GetStartPointName() override { return startPoint; }
    void SetStartPointName(const QString& name) override { startPoint = name; }
    void StripOffsetFromTargetName() override {
        // Recorded before the name is changed, so the entry shows the target with its offset mark.
        if (recording)
            Record(QStringLiteral("StripOffsetFromTargetName"));
        else
            ++callCount;
        // Both forms go, wherever they stand: "p1_offset" and "offset_p1" each become "p1". This
        // happens with recording off too.
        target.remove(QStringLiteral("_offset"));
        target.remove(QStringLiteral("offset_"));
    }
    int GetTrackerType() override { return trackerType; }
    int GetSignificantDigits() override { return significantDigits; }
    Transform GetTkrToWorking() override { return tkrToWorking; }
    bool GetSendMeasWithUpdate() override { return sendMeasWithUpdate; }
    void SetSendMeasWithUpdate(bool on) override { sendMeasWithUpdate = on; }
    bool GetPositionCheck(Vector& reference, double& tolerance) override {
        // Reference and tolerance are filled in even when the check is off; the return value alone
        // says whether they count.
        reference = positionReference;
        tolerance = positionTolerance;
        return positionCheck;
    }
    void CountPositionCheckPoint() override { ++positionCheckCount; }

    bool SendMeasurement(VXInstBase*, Vector& polar, Transform& probingFrame, float* radial,
                         float* planar, float*, float*, float*, double* rms, int* rejected,
                         const QString& groupSuffix, const QString& note, const QString& extraNote,
                         bool site, bool probing, bool description, int kind) override {
        if (recording) {
            // The pointers are read without a null check, so radial, planar, rms and rejected must
            // point to values while recording is on; with it off they are not touched.
            TrackerCall& call = Record(QStringLiteral("SendMeasurement"));
            call.polar = polar;
            call.frame = probingFrame;
            call.radial = *radial;
            call.planar = *planar;
            call.rms = *rms;
            call.rejected = *rejected;
            call.groupSuffix = groupSuffix;
            call.note = note;
            call.extraNote = extraNote;
            call.site = site;
            call.probing = probing;
            call.description = description;
            call.kind = kind;
        } else {
            ++callCount;
        }
        const bool answer = Answer(QStringLiteral("SendMeasurement"));
        // The target moves on only after an accepted point: a refused one keeps its name for the
        // next try, and a site point does not use one up. The entry above already holds the name
        // the point was sent under.
        if (answer && !site && recording)
            StringHelper::IncrementName(target);
        return answer;
    }
    bool SendMeasurementArray(VXInstBase*, const VXdhvInchesArray& polars, DoubleArray&,
                              TransformArray* frames, float* radial, float* planar, float*, float*,
                              float*, bool hasRotation, int kind) override {
        if (recording) {
            TrackerCall& call = Record(QStringLiteral("SendMeasurementArray"));
            call.count = int(polars.size());
            for (const VXdhvInches& polar : polars)
                call.points.Add(HostVector(polar));
            call.radial = *radial;
            call.planar = *planar;
            // The rotation flag alone is not enough: hasRotation true with frames null gives
            // false.
            call.probing = hasRotation && frames;
            call.kind = kind;
        } else {
            ++callCount;
        }
        return Answer(QStringLiteral("SendMeasurementArray"));
    }
    bool SendUpdate(VXInstBase*, const VXdhvInches& polar, Transform& probingFrame, bool,
                    float* radial, float* planar, float*, float*, float*, bool blast,
                    bool description, bool probing) override {
        if (recording) {
            TrackerCall& call = Record(QStringLiteral("SendUpdate"));
            call.polar = HostVector(polar);
            call.frame = probingFrame;
            call.radial = *radial;
            call.planar = *planar;
            call.blast = blast;
            call.description = description;
            call.probing = probing;
        } else {
            ++callCount;
        }
        // An update leaves the target name alone, whatever the answer.
        return Answer(QStringLiteral("SendUpdate"));
    }
    bool SendUpdatePoint(const VXdhvInches& polar, bool, float* radial, float* planar, bool blast,
                         bool description) override {
        if (recording) {
            TrackerCall& call = Record(QStringLiteral("SendUpdatePoint"));
            call.polar = HostVector(polar);
            call.radial = *radial;
            call.planar = *planar;
            call.blast = blast;
            call.description = description;
        } else {
            ++callCount;
        }
        return Answer(QStringLiteral("SendUpdatePoint"));
    }
    bool SendFrameUpdate(VXInstBase*, Transform& frame, float* radial, float* planar, bool blast,
                         bool description) override {
        if (recording) {
            TrackerCall& call = Record(QStringLiteral("SendFrameUpdate"));
            call.frame = frame;
            call.radial = *radial;
            call.planar = *planar;
            call.blast = blast;
            call.description = description;
        } else {
            ++callCount;
        }
        return Answer(QStringLiteral("SendFrameUpdate"));
    }
    bool SendMeasuredFrame(VXInstBase*, Transform& frame, float* radial, float* planar,
                           const QString& suffix, QStringList& notes, int probeModel, int,
                           int) override {
        if (recording) {
            TrackerCall& call = Record(QStringLiteral("SendMeasuredFrame"));
            call.frame = frame;
            call.radial = *radial;
            call.planar = *planar;
            call.groupSuffix = suffix;
            call.notes = notes;
            call.kind = probeModel;
        } else {
            ++callCount;
        }
        return Answer(QStringLiteral("SendMeasuredFrame"));
    }
    bool SendFrameScan(VXInstBase*, TransformArray& frames, DoubleArray&, float* radial,
                       float* planar, bool offsets) override {
        if (recording) {
            TrackerCall& call = Record(QStringLiteral("SendFrameScan"));
            call.count = frames.GetSize();
            call.radial = *radial;
            call.planar = *planar;
            call.probing = offsets;
        } else {
            ++callCount;
        }
        return Answer(QStringLiteral("SendFrameScan"));
    }
    bool SendCloudPoints(VXInstBase*, VectorArray& xyz, float* radial, float* planar) override {
        if (recording) {
            TrackerCall& call = Record(QStringLiteral("SendCloudPoints"));
            call.count = xyz.GetSize();
            // The points themselves are kept along with their number, whereas a frame scan keeps
            // only the number of its frames.
            call.points = xyz;
            call.radial = *radial;
            call.planar = *planar;
        } else {
            ++callCount;
        }
        return Answer(QStringLiteral("SendCloudPoints"));
    }
    void BlastPointsUDP(VectorArray& xyz, DoubleArray&) override {
        // The link expects no answer here, so setting one for this name in answers has no effect.
        if (recording)
            Record(QStringLiteral("BlastPointsUDP")).count = xyz.GetSize();
        else
            ++callCount;
    }
    void BlastFramesUDP(TransformArray& frames, DoubleArray&) override {
        if (recording)
            Record(QStringLiteral("BlastFramesUDP")).count = frames.GetSize();
        else
            ++callCount;
    }
    void StoreTkrData(TkrData&) override {
        if (recording)
            Record(QStringLiteral("StoreTkrData"));
        else
            ++callCount;
    }
    void AutoProximityCheckFrame(TransformArray& frames, float* radial, float*, float*,
                                 float*) override {
        // Does not look at recording: an entry is made and radial is read in either mode, so
        // radial must point to a value.
        TrackerCall& call = Record(QStringLiteral("AutoProximityCheckFrame"));
        call.count = frames.GetSize();
        call.radial = *radial;
    }
    void AutoProximityCheckPoints(VectorArray& xyz, const VXdhvInchesArray&, float* radial,
                                  float* planar, float*, float*, float*) override {
        TrackerCall& call = Record(QStringLiteral("AutoProximityCheckPoints"));
        call.count = xyz.GetSize();
        call.radial = *radial;
        call.planar = *planar;
    }
    bool CheckAutoProximityPoint(VXInstBase*, Vector& xyz, float* radius, QString& name) override {
        TrackerCall& call = Record(QStringLiteral("CheckAutoProximityPoint"));
        call.polar = xyz;
        call.radial = *radius;
        // On a miss the caller's name stays untouched. The result comes from autoProximityHit, not
        // from answers.
        if (autoProximityHit)
            name = autoProximityName;
        return autoProximityHit;
    }
    bool SendAutoMeasuredPoint(VXInstBase*, const VXdhvInches& polar, QString& name, float* radial,
                               float* planar, float*, float*, float*, bool) override {
        TrackerCall& call = Record(QStringLiteral("SendAutoMeasuredPoint"));
        call.polar = HostVector(polar);
        // The name as the caller passed it; it is not changed, and target does not count up.
        call.note = name;
        call.radial = *radial;
        call.planar = *planar;
        return Answer(QStringLiteral("SendAutoMeasuredPoint"));
    }
    void FillWeatherMan(float temperature, float pressure, float humidity,
                        WeatherMan& out) override {
        // Celsius to Fahrenheit: 20 becomes 20 * 9 / 5 + 32 = 68. Pressure and humidity pass
        // unchanged, and nothing is recorded.
        out.SetTemperature(temperature * 9.0f / 5.0f + 32.0f);
        out.SetPressure(pressure);
        out.SetHumidity(humidity);
    }

    // A reference to the tracker's own record, so what the caller writes into it is what the next
    // SendTrackerStatus copies.
    VXIRCStatusTracker& GetTrackerStatus() override { return status; }
    // Records the record and clears its one-shot fields as the instrument
    // does after a send.
    void SendTrackerStatus() override {
        // This entry carries only the names; the values go to statusSends. Both lists gain one
        // element per call, so the nth entry of this operation belongs to the nth element there,
        // as long as a test clears both or neither.
        Record(QStringLiteral("SendTrackerStatus"));
        statusSends.append(
            {status.trafficLight,
             status.measureStopped,
             status.beamLocked,
             status.levelCompensation,
             status.rms,
             status.rmsState,
             status.battery1,
             status.battery2,
             {status.statusFlag0, status.statusFlag1, status.statusFlag2, status.statusFlag3},
             status.error,
             status.errorText});
        // Cleared only after the copy above, which would otherwise lose them. Traffic light, beam
        // lock, level compensation, rms, batteries and flags stay, so the next send repeats them
        // unless they are set anew, while an error shows up in one send only.
        status.measureStopped = false;
        status.error = false;
        status.errorText.clear();
        status.rmsState = 0;
    }
    void SendInstReportLines(const QStringList& lines) override {
        Record(QStringLiteral("SendInstReportLines")).notes = lines;
    }
    // Null until a test sets dmsLog. The tracker keeps ownership, so the caller must not delete
    // the pointer or use it after the tracker is gone.
    DMSLog* GetDMSLog() override { return dmsLog.get(); }
    bool GetCheckLogOn() override { return checkLogOn; }

    Transform GetTkrToWorld() override { return tkrToWorld; }
    // Only raises the flag; no method here lowers it, so a test that goes on must reset it itself.
    void RequestStop() override { stopRequested = true; }
    bool StartMeasurement() override {
        Record(QStringLiteral("StartMeasurement"));
        return Answer(QStringLiteral("StartMeasurement"));
    }
    void SendUnsolicitedMeasurementNotification(bool measuring) override {
        Record(QStringLiteral("SendUnsolicitedMeasurementNotification")).site = measuring;
    }
    void SendAutoHomingNotification(bool homing) override {
        Record(QStringLiteral("SendAutoHomingNotification")).site = homing;
    }
    void OnScannerMeasurementForVX(VXIPCloud&, bool advanceGroup) override {
        Record(QStringLiteral("OnScannerMeasurementForVX")).site = advanceGroup;
    }
    void OnLineScannerMeasurementForVX(VXIPScanStripeCloud&, bool advanceGroup) override {
        Record(QStringLiteral("OnLineScannerMeasurementForVX")).site = advanceGroup;
    }
    void OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57&, bool advanceGroup) override {
        Record(QStringLiteral("OnLineScannerMeasurementE57ForVX")).site = advanceGroup;
    }
    void OnImage(VXIPImage&) override { Record(QStringLiteral("OnImage")); }
    void SendGeomLine(const Vector& start, const Vector& end) override {
        TrackerCall& call = Record(QStringLiteral("SendGeomLine"));
        // Start goes in before end, so the order of the points tells the direction of the line.
        call.points.Add(start);
        call.points.Add(end);
    }
    QString GetWorkingDirectory() override { return workingDirectory; }
    bool SaveSettings() override {
        Record(QStringLiteral("SaveSettings"));
        // Returns true whatever answers holds for this name.
        return true;
    }
    bool MeasureAndSendDiscretePt() override {
        Record(QStringLiteral("MeasureAndSendDiscretePt"));
        return Answer(QStringLiteral("MeasureAndSendDiscretePt"));
    }
    void ReadNamesFromDialog() override { Record(QStringLiteral("ReadNamesFromDialog")); }
    bool MeasureWithProfile(const QString& name, bool& notSet, bool showMessages) override {
        TrackerCall& call = Record(QStringLiteral("MeasureWithProfile"));
        call.note = name;
        call.description = showMessages;
        // Cleared on each call, so a refusal set in answers reaches the caller without notSet
        // raised.
        notSet = false;
        return Answer(QStringLiteral("MeasureWithProfile"));
    }
    bool IsMeasuringBatchOfPoints() override { return measuringBatch; }
    bool ActivateNextProfileQuickSelect() override {
        Record(QStringLiteral("ActivateNextProfileQuickSelect"));
        return Answer(QStringLiteral("ActivateNextProfileQuickSelect"));
    }
    bool ActivateNextTargetQuickSelect() override {
        Record(QStringLiteral("ActivateNextTargetQuickSelect"));
        return Answer(QStringLiteral("ActivateNextTargetQuickSelect"));
    }
    void RequestNextToolbarQuickSelect() override {
        Record(QStringLiteral("RequestNextToolbarQuickSelect"));
    }
    void InspectionNavigation(int code) override {
        Record(QStringLiteral("InspectionNavigation")).kind = code;
    }

private:
    // Adds an entry with the names as they are now and returns a reference to it for the override
    // to fill. The reference points into the list, so it must be used before the next entry is
    // appended, which may move the elements.
    TrackerCall& Record(const QString& op) {
        TrackerCall call;
        call.op = op;
        call.target = target;
        call.group = group;
        call.startPoint = startPoint;
        calls.append(call);
        return calls.last();
    }
    // With answers["SendUpdate"] set to false, SendUpdate returns false though the call is still
    // recorded or counted; an operation not listed returns true. A key must match the operation
    // name exactly, case included.
    bool Answer(const QString& op) const { return answers.value(op, true); }
};
