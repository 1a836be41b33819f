// Measured 6D frames to the host over loopback: a frame scan in one
// transmission, a raw frame and a base frame captured instead of sent, a
// frame update held while a polling operation runs, and the checks of a 6D
// frame measurement's setup.
#include "hostrequesttestkit.h"
#include "kestrane/base/faceoffset.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mtarget.h"
#include "ulvo/ulvolang.h"
#include "ulvo/vectorarray.h"
#include "vantorel/profiles/doffsetframe.h"

using namespace apptest;

namespace {

// Fixture for tests that run their body inside the running program through RunProgram and then
// read what the host received. The host's list keeps growing through a test, so positions count
// from the test's start: after a scan of three frames, the first frame of a second scan is at
// index 3.
class FrameTest : public HostRequestTest {
protected:
    QList<QJsonObject> Frames() const { return host->Sent(QStringLiteral("VXIPGeomFrame")); }
    // The frames that are neither live updates nor the end of a stream.
    QList<QJsonObject> MeasuredFrames() const {
        // A key missing from the packet reads as false or 0 here, so a frame that carries neither
        // field counts as measured.
        QList<QJsonObject> measured;
        for (const QJsonObject& frame : Frames())
            if (!frame.value(QStringLiteral("update")).toBool() &&
                frame.value(QStringLiteral("endStreamRequest")).toInt() == 0)
                measured << frame;
        return measured;
    }

    // Probe A, a 6D probe with one face, active on the tracker and as the
    // store's target, and the 6D profiles it brings.
    void UseSixDProbe() {
        // The order matters: the reflector is added before it is made active by name, the target
        // before it is selected, and the 6D profiles before one of them is chosen by name. A
        // failed ASSERT leaves only this helper, with the test marked as failed.
        Reflector probe;
        probe.name = QStringLiteral("Probe A");
        probe.is6D = true;
        probe.isMfcr = false;
        FaceOffset face;
        // Id 1 is the face that the online face offset test names in its request and looks up
        // again afterwards.
        face.id = 1;
        probe.faceOffsets->AddOffset(face);
        Box().GetCurrentReflectors()->AddReflector(probe);
        MTarget target;
        target.name = QStringLiteral("Probe A Target");
        *target.reflector = probe;
        Store().AddTarget(target);
        ASSERT_TRUE(Store().SetActiveTarget(target.name, false));
        ASSERT_TRUE(Box().SetActiveReflectorByName(probe.name));
        Store().Add6DProfiles();
        QString reply;
        ASSERT_TRUE(Tracker().SetMeasProfileByName(Tr("6D Discrete Measurement"), reply))
            << reply.toStdString();
    }
};

QStringList Notes(const QJsonObject& frame) {
    // Going through QVariant turns the JSON array into strings in one step; a packet without notes
    // gives an empty list.
    return frame.value(QStringLiteral("notes")).toVariant().toStringList();
}

} // namespace

// Sends the same three frames twice, first as plain frames with times and then as offset frames
// without them. The target name runs on across both scans: F1 to F3, then F4 to F6.
TEST_F(FrameTest, AFrameScanGoesInOneTransmissionWithTimesAndAdvancingNames) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim<StateSim>();
        Tracker().SetGroupName(QStringLiteral("Grp"));
        Tracker().SetTargetName(QStringLiteral("F1"));
        TransformArray frames;
        DoubleArray times;
        for (int i = 0; i < 3; ++i) {
            // Each frame differs in position and angles, and each time is one apart: i = 2 gives a
            // third coordinate of 20, angles 2, 4 and 6, and time 3.5.
            frames.Add(Transform(0.0, 0.0, 10.0 * i, i, 2.0 * i, 3.0 * i));
            times.Add(1.5 + i);
        }
        // 0.25 and 0.5 are exact in binary, so they pass from float to the packet's double
        // unchanged and can be compared without a wider tolerance.
        float radial = 0.25f;
        float planar = 0.5f;
        ASSERT_TRUE(Tracker().SendFrameScan(&Tracker(), frames, times, &radial, &planar, false));
        // The frames travel over a socket, so the event loop has to run until all three have
        // arrived; indexing the list before that could read past its end.
        ASSERT_TRUE(PumpUntil([&] { return Frames().size() == 3; }));
        const QList<QJsonObject> sent = Frames();
        const QStringList names = {"F1", "F2", "F3"};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(sent[i].value(QStringLiteral("name")).toString(), names[i]);
            // The whole list is compared, so an extra line would fail too. For i = 1 it must be
            // "TimeStamp, 2.500000" followed by the group line.
            EXPECT_EQ(Notes(sent[i]), QStringList({QString::asprintf("TimeStamp, %f", 1.5 + i),
                                                   QStringLiteral("Object <Grp>")}));
            EXPECT_DOUBLE_EQ(sent[i].value(QStringLiteral("radialOffset")).toDouble(), 0.25);
            EXPECT_DOUBLE_EQ(sent[i].value(QStringLiteral("planarOffset")).toDouble(), 0.5);
            EXPECT_FALSE(sent[i].value(QStringLiteral("update")).toBool());
        }
        EXPECT_EQ(Tracker().GetTargetName(), QStringLiteral("F4"));

        // Offset frames, without a time for every frame.
        times.RemoveAll();
        // The last argument marks the frames as offset frames: the names and the group each get a
        // suffix. With the times emptied, the notes hold the group line alone.
        ASSERT_TRUE(Tracker().SendFrameScan(&Tracker(), frames, times, &radial, &planar, true));
        ASSERT_TRUE(PumpUntil([&] { return Frames().size() == 6; }));
        // The suffix belongs to the sent name only. The counter works on the plain target name,
        // which is why the third frame of this scan is F6 with the suffix.
        EXPECT_EQ(Frames()[3].value(QStringLiteral("name")).toString(),
                  QStringLiteral("F4") + Tr("_offset"));
        EXPECT_EQ(Notes(Frames()[3]), QStringList{QStringLiteral("Object <Grp_Offset>")});
        EXPECT_EQ(Frames()[5].value(QStringLiteral("name")).toString(),
                  QStringLiteral("F6") + Tr("_offset"));
    });
}

TEST_F(FrameTest, AMeasuredFrameIsNamedAfterTheTargetAndItsSuffix) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim<StateSim>();
        Tracker().SetTargetName(QStringLiteral("T7"));
        Transform frame(5.0, 0.0, 0.0, 1.0, 2.0, 3.0);
        float radial = 0.0f;
        QStringList notes = {QStringLiteral("RMS Error 0.1 mm")};
        // This send leaves the increment flag at 0, so the target name stays T7 and the next frame
        // starts from the same name.
        ASSERT_TRUE(Tracker().SendMeasuredFrame(&Tracker(), frame, &radial, &radial, Tr("_offset"),
                                                notes, 0, 0, 0));
        // The middle one of the last three arguments is the increment flag. The frame itself still
        // goes out as T7; the name moves to T8 for whatever comes next.
        ASSERT_TRUE(Tracker().SendMeasuredFrame(&Tracker(), frame, &radial, &radial, QString(),
                                                notes, 0, 1, 0));
        ASSERT_TRUE(PumpUntil([&] { return Frames().size() == 2; }));
        EXPECT_EQ(Frames()[0].value(QStringLiteral("name")).toString(),
                  QStringLiteral("T7") + Tr("_offset"));
        EXPECT_EQ(Frames()[1].value(QStringLiteral("name")).toString(), QStringLiteral("T7"));
        // Only the first line is compared: the caller's note has to lead, whatever lines follow
        // it.
        EXPECT_EQ(Notes(Frames()[1]).first(), QStringLiteral("RMS Error 0.1 mm"));
        // Only the increment flag advances the name.
        EXPECT_EQ(Tracker().GetTargetName(), QStringLiteral("T8"));
    });
}

// Covers one capture that works and two that bring no frame: a refused measuring command, and a
// profile of the wrong kind. The simulator's refused set and command list tell the two apart.
TEST_F(FrameTest, ARawFrameFromThe6DProbeIsCapturedAndNotSent) {
    RunProgram({}, [&](CVantorelDlg&) {
        StateSim& logging = UseRequestSim<StateSim>();
        UseSixDProbe();
        Transform frame;
        ASSERT_TRUE(Tracker().MeasureRawFrameFrom6DProbe(frame));
        EXPECT_FALSE(frame.IsIdentity());
        // The frame went to the caller, named after the active target.
        EXPECT_TRUE(MeasuredFrames().isEmpty());
        EXPECT_EQ(Tracker().GetTargetName(), QStringLiteral("Probe A Target"));
        // A measurement that fails brings no frame, and the wait ends.
        logging.refused.insert(QStringLiteral("MeasureDiscretePt"));
        EXPECT_FALSE(Tracker().MeasureRawFrameFrom6DProbe(frame));
        // Lifting the refusal makes the profile the only reason left for the next failure.
        logging.refused.clear();
        // A profile that is no 6D frame measurement measures nothing.
        QString reply;
        ASSERT_TRUE(Tracker().SetMeasProfileByName(Tr("Single Pt. To VX"), reply));
        // Emptying the record here means that any command found below was caused by the call under
        // test.
        logging.commands.clear();
        EXPECT_FALSE(Tracker().MeasureRawFrameFrom6DProbe(frame));
        EXPECT_TRUE(logging.commands.isEmpty());
        // Nor does the offset-frame dialog open.
        DialogScript offsetFrame(DOffsetFrame::IDD, [](Dialog&) {});
        VXIPGeomFrame hostFrame;
        double distance = 0.0;
        QString name;
        EXPECT_FALSE(Tracker().PopOffsetFrameDlg(hostFrame, frame, distance, name));
        // The script is registered only to count openings; zero runs shows that the call returned
        // false without showing the dialog.
        EXPECT_EQ(offsetFrame.Runs(), 0);
    });
}

// Follows the probe radius through the dialog's unit conversion: 0.001 m is shown as 1 mm, and the
// 0.5 mm typed in comes back as 0.0005 m.
TEST_F(FrameTest, TheOffsetFrameDialogMeasuresTheReferenceAndHandsBackMetres) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim<StateSim>();
        UseSixDProbe();
        // The display unit is global state, so the value found here is kept and put back at the
        // end for the tests that follow.
        const int unit = Units::distunit;
        Units::distunit = 4; // mm
        VXIPGeomFrame hostFrame;
        hostFrame.name = QStringLiteral("Frame A");
        Transform reference;
        double radius = 0.001;
        // A name that differs from the active target's, so the check after the call shows that the
        // dialog replaced it.
        QString name = QStringLiteral("Earlier");
        // The script has to be in place before PopOffsetFrameDlg is called, because it acts while
        // that call has the dialog open. It checks the initial fields first, then measures, edits
        // the radius and confirms.
        DialogScript offset(DOffsetFrame::IDD, [](Dialog& d) {
            EXPECT_EQ(d.GetDlgItemText(DOffsetFrame::IDC_PROBE_RADIUS).toDouble(), 1.0);
            EXPECT_EQ(d.GetDlgItemText(DOffsetFrame::IDC_TARGET_NAME),
                      QStringLiteral("Probe A Target"));
            EXPECT_EQ(d.GetDlgItemText(DOffsetFrame::IDC_FRAME_NAME), QStringLiteral("Frame A"));
            d.ClickButton(DOffsetFrame::IDC_MEASURE_REFERENCE);
            d.SetDlgItemText(DOffsetFrame::IDC_PROBE_RADIUS, QStringLiteral("0.5"));
            d.ClickButton(IDOK);
        });
        ASSERT_TRUE(Tracker().PopOffsetFrameDlg(hostFrame, reference, radius, name));
        EXPECT_EQ(offset.Runs(), 1);
        EXPECT_DOUBLE_EQ(radius, 0.0005);
        EXPECT_FALSE(reference.IsIdentity());
        EXPECT_EQ(name, QStringLiteral("Probe A Target"));
        EXPECT_EQ(hostFrame.name, QStringLiteral("Frame A"));
        Units::distunit = unit;
    });
}

TEST_F(FrameTest, AnOnlineFaceOffsetTakesTheMeasuredBaseFrame) {
    RunProgram({}, [&](CVantorelDlg&) {
        StateSim& logging = UseRequestSim<StateSim>();
        UseSixDProbe();
        // The simulator shows one face and is locked on face 1, matching both the faceId in the
        // request and the face stored with the probe.
        logging.multiFace = true;
        logging.faces = 1;
        logging.lockedFace = 1;
        const Transform offset(0.0, 0.0, 90.0, 1.0, 2.0, 3.0);
        const Outcome outcome =
            Request(QStringLiteral("VXIPMPSetOffsetFrame probeName=\"Probe A\" faceId=1 "
                                   "online=true profileName=\"%1\" offsetName=\"On\" "
                                   "offsetFrame=%2")
                        .arg(Tr("6D Discrete Measurement"), TransformText(offset)),
                    true);
        EXPECT_EQ(outcome.completion, QStringLiteral("ProcessCompleted 2"));
        EXPECT_TRUE(outcome.commands.contains(QStringLiteral("MeasureDiscretePt")));
        // The measured frame was the base frame: it did not go to the host.
        EXPECT_TRUE(MeasuredFrames().isEmpty());
        // Reads the probe back by name to see what the request stored: face 1 had been added
        // without a name or a transform set by this test, and now has both.
        Reflector stored;
        ASSERT_TRUE(Box().GetReflector(QStringLiteral("Probe A"), stored));
        FaceOffset face;
        ASSERT_TRUE(stored.faceOffsets->GetUsingID(1, face));
        EXPECT_EQ(face.name, QStringLiteral("On"));
        EXPECT_FALSE(face.transform.IsIdentity());
        // The report is one entry with line breaks inside it, not four entries.
        EXPECT_EQ(LastReport(),
                  QStringList{QStringLiteral("Reflector set Online: Probe A\nFace ID: 1\n"
                                             "Raw Frame Measured with: %1.\n"
                                             "Offset Frame from VX: On")
                                  .arg(Tr("6D Discrete Measurement"))});
    });
}

// The check runs inside the simulator's command callback, while the measurement is under way: a
// frame update is handed over, shown to be held, and then released by a tracker sample. The
// results are kept in locals and judged after the request has ended.
TEST_F(FrameTest, AFrameUpdateWhileAPollingOperationRunsGoesWithTheNextObservation) {
    RunProgram({}, [&](CVantorelDlg&) {
        RequestSim& logging = UseRequestSim<StateSim>();
        // Points that wait for the operator after the first, under the poll
        // operation.
        MSinglePt held;
        held.name = QStringLiteral("Held Pt");
        // Two points keep the operation running after the first measuring command, which leaves
        // time for the update to be held.
        held.points.SetValue(2);
        Store().AddAcquisition(held);
        MPoll poll;
        const int operation = Store().AddOperation(poll, false);
        ASSERT_GE(operation, 0);
        // The stock profile is given the new acquisition, which is last in the store's list, and
        // the new poll operation. It is selected only after that.
        MProfile& profile = *Store().profiles[Store().FindProfile(Tr("Single Pt. To VX"))];
        profile.SetAc(*Store().acquisitions[Store().acquisitions.GetSize() - 1]);
        profile.SetOp(*Store().operations[operation]);
        QString reply;
        ASSERT_TRUE(Tracker().SetMeasProfileByName(Tr("Single Pt. To VX"), reply));

        // Declared outside the callback, which captures them by reference and fills them during
        // the request below.
        bool held6D = false;
        bool pendingNotSent = false;
        qsizetype sentAfterSample = 0;
        TkrData sample;
        sample.dhv = Vector(2.0, 30.0, 80.0);
        sample.r1 = 10.0;
        sample.r2 = 20.0;
        sample.r3 = 30.0;
        sample.hasRotation = true;
        int stop = 0;
        logging.onCommand = [&](const QString& name) {
            // The steps run for the first measuring command; once stop holds a non-zero request
            // number, later ones return at once.
            if (name != QStringLiteral("MeasureDiscretePt") || stop)
                return;
            // Its values differ from the sample's on purpose: the final comparison would fail if
            // this frame were sent as it stands.
            Transform stale(1.0, 2.0, 3.0, 4.0, 5.0, 6.0);
            float radial = 0.0f;
            float planar = 0.0f;
            held6D = Tracker().SendFrameUpdate(&Tracker(), stale, &radial, &planar, false, false);
            // The host's answer to a request sent after it shows nothing
            // went out meanwhile.
            const qsizetype answers = host->Sent(QStringLiteral("VXIRCAttributesTracker")).size();
            SendRequest(QStringLiteral("VXIPAttributesRequest"));
            EXPECT_TRUE(PumpUntil([&] {
                return host->Sent(QStringLiteral("VXIRCAttributesTracker")).size() > answers;
            }));
            pendingNotSent = Frames().isEmpty();
            // The stored sample is the observation that lets the held update go; the count taken
            // after the wait must be exactly one.
            Tracker().StoreTkrData(sample);
            EXPECT_TRUE(PumpUntil([&] { return !Frames().isEmpty(); }));
            sentAfterSample = Frames().size();
            stop = SendRequest(QStringLiteral("VXIPTriggerProbeMeasurement kind=0"));
        };
        Request(QStringLiteral("VXIPInstrumentAction actionCode=0"), true);
        EXPECT_TRUE(held6D);
        EXPECT_TRUE(pendingNotSent);
        ASSERT_EQ(sentAfterSample, 1);
        const QJsonObject update = Frames().first();
        EXPECT_TRUE(update.value(QStringLiteral("update")).toBool());
        const QJsonArray transform = update.value(QStringLiteral("transform")).toArray();
        ASSERT_EQ(transform.size(), 16);
        const Transform expected = sample.MakeTransform();
        // The packet holds the 4 by 4 matrix as a flat array, row by row: i = 7 is compared with
        // GetElement(1, 3).
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(transform[i].toDouble(), expected.GetElement(i / 4, i % 4), 1e-9) << i;
    });
}

// The first argument of the check allows messages, the second also asks for a frame measuring
// operation in the profile. Each case changes one condition, and the message boxes are counted as
// well as read.
TEST_F(FrameTest, The6DSetupCheckNamesWhatIsWrong) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim<StateSim>();
        // The default target is no 6D target.
        EXPECT_FALSE(Tracker().Check6DFrameMeasSetup(true, false));
        ASSERT_FALSE(boxes.Boxes().isEmpty());
        EXPECT_EQ(boxes.Boxes().last().caption, QStringLiteral("Wrong Target"));
        EXPECT_EQ(boxes.Boxes().last().text, QStringLiteral("Selected target is not a 6D target."));

        UseSixDProbe();
        EXPECT_TRUE(Tracker().Check6DFrameMeasSetup(true, true));
        QString reply;
        ASSERT_TRUE(Tracker().SetMeasProfileByName(Tr("Single Pt. To VX"), reply));
        // The same profile passes here and fails two lines on: without the second argument only
        // the target is looked at.
        EXPECT_TRUE(Tracker().Check6DFrameMeasSetup(true, false));
        // Taken just before the failing call, so the next check proves that exactly one box was
        // added.
        const qsizetype shown = boxes.Boxes().size();
        EXPECT_FALSE(Tracker().Check6DFrameMeasSetup(true, true));
        ASSERT_EQ(boxes.Boxes().size(), shown + 1);
        EXPECT_EQ(boxes.Boxes().last().text,
                  QStringLiteral("Selected measurement profile's operation is not a frame "
                                 "measurement."));
        // Without messages, or in toolbar mode, nothing is shown.
        EXPECT_FALSE(Tracker().Check6DFrameMeasSetup(false, true));
        // Toolbar mode is a global switch, so it is turned off again right after the call. The
        // unchanged box count below covers both this call and the one without messages.
        Units::toolBarModeOn = true;
        EXPECT_FALSE(Tracker().Check6DFrameMeasSetup(true, true));
        Units::toolBarModeOn = false;
        EXPECT_EQ(boxes.Boxes().size(), shown + 1);
    });
}
